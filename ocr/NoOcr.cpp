// The text recognition of a build without Tesseract: the same interface, and
// no engine. No language is installed, asking for one (--ocr, a save with
// languages set) throws EVelmaroError saying that this build has no text
// recognition, and so does making an engine or a queue. An engine or a queue
// is never made, so their other members are never reached; they say the
// same should that change.
#include "TOcrEngine.h"
#include "TOcrLanguages.h"
#include "TOcrQueue.h"
#include "TTesseractModule.h"

#include "VelmaroError.h"

namespace {

[[noreturn]] void NotBuilt() { throw EVelmaroError("this program was built without text recognition"); }

} // namespace

std::string TOcrLanguages::DefaultFolder() { return {}; }

std::vector<std::string> TOcrLanguages::Installed(const std::string&) { return {}; }

std::vector<std::string> TOcrLanguages::Split(const std::string&) { NotBuilt(); }

void TOcrLanguages::Require(const std::string&, const std::string&) { NotBuilt(); }

std::string TOcrLanguages::DebianPackage(const std::string& code)
{
    std::string name = "tesseract-ocr-";
    for (char c : code) name += c == '_' ? '-' : char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return name;
}

TOcrEngine::TOcrEngine(const std::string&, const std::string&) { NotBuilt(); }

TOcrEngine::~TOcrEngine() = default;

TOcrPage TOcrEngine::Recognise(const TIEBitmap&, int, const std::atomic<bool>*) { NotBuilt(); }

TOcrQueue::TOcrQueue(const std::string&, int, const std::string&) { NotBuilt(); }

TOcrQueue::~TOcrQueue() = default;

int TOcrQueue::DefaultWorkers() { return 1; }

void TOcrQueue::Submit(std::shared_ptr<const TIEBitmap>, int) { NotBuilt(); }

TOcrPage TOcrQueue::Next() { NotBuilt(); }

bool TOcrQueue::HasPending() const { return false; }

void TOcrQueue::Cancel() { FCancel = true; }

void TOcrQueue::Run(int, const TLoad&, const TDone&) { NotBuilt(); }

void TOcrQueue::Put(std::shared_ptr<const TIEBitmap>, int, const TGive&) { NotBuilt(); }

void TOcrQueue::Drain(const TGive&) { NotBuilt(); }

// The page clean-up of a build without Leptonica: the same interface, and no
// clean-up. Every step throws EVelmaroError saying that this build has no
// page clean-up; with no step chosen nothing is called and pages pass
// untouched, as in any build.
#include "TAdaptiveThreshold.h"
#include "TBlankPage.h"
#include "TDeskew.h"
#include "TUpright.h"

#include "TIEBitmap.h"
#include "VelmaroError.h"

namespace {

[[noreturn]] void NotBuilt() { throw EVelmaroError("this program was built without page clean-up"); }

} // namespace

TIEBitmap TAdaptiveThreshold::Apply(const TIEBitmap&) { NotBuilt(); }

TBlankVerdict TBlankPage::Judge(const TIEBitmap&) { NotBuilt(); }

TDeskewResult TDeskew::Find(const TIEBitmap&) { NotBuilt(); }

TDeskewResult TDeskew::Apply(TIEBitmap&) { NotBuilt(); }

void TDeskew::Turn(TIEBitmap&, double) { NotBuilt(); }

struct TUpright::TImpl {};

TUpright::TUpright(const std::string&) { NotBuilt(); }

TUpright::~TUpright() = default;

TUprightResult TUpright::Find(const TIEBitmap&) { NotBuilt(); }

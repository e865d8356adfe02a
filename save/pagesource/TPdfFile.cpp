#include "TPdfFile.h"

#include "QImageBridge.h"
#include "VelmaroError.h"

#include <poppler-qt6.h>

#include <QFileInfo>
#include <mutex>

namespace {

// Poppler reports through one process-wide function; each thread keeps the
// first message of its current call.
thread_local QString tlsPopplerMessage;

void CollectPopplerMessage(const QString& message, const QVariant&)
{
    if (tlsPopplerMessage.isEmpty()) tlsPopplerMessage = message;
}

void InstallPopplerHandler()
{
    static std::once_flag once;
    std::call_once(once, [] { Poppler::setDebugErrorFunction(CollectPopplerMessage, QVariant()); });
}

std::string Reason(const std::string& what)
{
    std::string msg = what;
    if (!tlsPopplerMessage.isEmpty()) msg += " (" + tlsPopplerMessage.toStdString() + ")";
    tlsPopplerMessage.clear();
    return msg;
}

} // namespace

TPdfFile::TPdfFile(const QString& path) : FPath(path)
{
    InstallPopplerHandler();
    tlsPopplerMessage.clear();
    const std::string p = path.toStdString();
    if (!QFileInfo(path).isFile()) throw EVelmaroError("the file does not exist", p);
    FDoc = Poppler::Document::load(path);
    if (!FDoc) throw EVelmaroError(Reason("not a readable PDF file"), p);
    if (FDoc->isLocked()) throw EVelmaroError("the PDF file is protected by a password", p);
    if (FDoc->numPages() <= 0) throw EVelmaroError(Reason("the PDF file has no readable pages"), p);
    FDoc->setRenderHint(Poppler::Document::Antialiasing, true);
    FDoc->setRenderHint(Poppler::Document::TextAntialiasing, true);
    FDoc->setPaperColor(Qt::white);
    tlsPopplerMessage.clear();
}

TPdfFile::~TPdfFile() = default;

int TPdfFile::PageCount() const { return FDoc->numPages(); }

TIEBitmap TPdfFile::RenderPage(int index)
{
    tlsPopplerMessage.clear();
    const std::string p = FPath.toStdString();
    if (index < 0 || index >= FDoc->numPages())
        throw EVelmaroError("there is no page " + std::to_string(index + 1) + " (the file has " +
                                std::to_string(FDoc->numPages()) + ")",
                            p);
    std::unique_ptr<Poppler::Page> page = FDoc->page(index);
    if (!page) throw EVelmaroError(Reason("cannot read page " + std::to_string(index + 1)), p);
    const QImage img = page->renderToImage(RenderDpi, RenderDpi);
    if (img.isNull()) throw EVelmaroError(Reason("cannot render page " + std::to_string(index + 1)), p);
    tlsPopplerMessage.clear();
    TIEBitmap out = BitmapFromQImage(img);
    out.DpiX = out.DpiY = RenderDpi;
    return out;
}

// libFuzzer target for the PDF writer: one to three small pages, each with a
// parameter record drawn from the input, and document texts, written to one
// file that is then read back in this process by the program's own PDF page
// source (Poppler; any message Poppler reports about the file is an error
// there). The writer may refuse a page with EVelmaroError; a file it saves
// must open with its page count, every page must load, a page that is one
// image must give back the bitmap's exact pixels unless it was stored as
// JPEG, and the title must read back as written. Every 64th file is also
// checked by `qpdf --check` when qpdf is installed.
#include "TIEPDFBuilder.h"
#include "TPdfFile.h"
#include "FuzzLimits.h"
#include "TempDir.h"
#include "VelmaroError.h"
#include "WriterInput.h"

#include <poppler-qt6.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

std::vector<std::string> gAsked; // each page's bitmap and record, as written

[[noreturn]] void Fail(const std::string& what, int page)
{
    for (std::size_t i = 0; i < gAsked.size(); ++i) std::fprintf(stderr, "page %zu: %s\n", i + 1, gAsked[i].c_str());
    std::fprintf(stderr, "PDF writer fault, page %d: %s\n", page + 1, what.c_str());
    std::abort();
}

bool HaveQpdf()
{
    static const bool have = std::system("command -v qpdf >/dev/null 2>&1") == 0;
    return have;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TempDir dir;
    // Room for the largest page drawn here: 600 points a side at 300 dpi.
    UseFuzzLimits(8000, 16000000, 5);
    static unsigned saved = 0;

    FuzzedDataProvider in(data, size);
    const std::string path = dir / "out.pdf";
    const std::string title = in.ConsumeRandomLengthString(60);
    std::vector<TIEBitmap> pages;
    gAsked.clear();
    std::vector<TIOParams> records;
    try {
        TIEPDFBuilder builder;
        builder.Clock = [] { return TPDFDateTime{2024, 1, 31, 17, 45, 2, 180}; };
        builder.NewDocumentID = [] { return TPDFDocumentID{}; };
        const int count = in.ConsumeIntegralInRange(1, 3);
        for (int i = 0; i < count; ++i) {
            TIEBitmap page = fuzzwriter::MakeBitmap(in);
            TIOParams params = fuzzwriter::MakeParams(in);
            gAsked.push_back(fuzzwriter::Describe(page, params));
            if (builder.AddPageWithImage(page, params) != i) Fail("AddPageWithImage returned another index", i);
            pages.push_back(std::move(page));
            records.push_back(params);
        }
        builder.SaveToFile(path, title, "author", "subject", "keywords", "creator", "producer");
    } catch (const EVelmaroError&) {
        return 0;
    }

    const QString qpath = QString::fromStdString(path);
    try {
        TPdfFile pdf(qpath);
        if (pdf.PageCount() != int(pages.size())) Fail("wrong page count", 0);
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const TPdfPageLayout layout = pdf.Layout(int(i));
            const TIEBitmap got = pdf.RenderPage(int(i));
            if (!layout.ImagePage || records[i].PDF_Compression == ioPDF_JPEG) continue;
            if (got.Width() != pages[i].Width() || got.Height() != pages[i].Height())
                Fail("the image page's size differs from the bitmap", int(i));
            TIEBitmap want = pages[i];
            want.RemoveAlphaChannel();
            if (got.PixelFormat() != want.PixelFormat()) want.ConvertTo24();
            if (!(got == want)) Fail("the image page's pixels differ from the bitmap", int(i));
        }
    } catch (const EVelmaroError& e) {
        // Within the page limits nothing written here may be refused.
        Fail(std::string("the written file does not load: ") + e.what(), 0);
    }

    const QString wantTitle = QString::fromUtf8(title);
    if (wantTitle.toUtf8() == QByteArray::fromStdString(title)) {
        const std::unique_ptr<Poppler::Document> doc(Poppler::Document::load(qpath));
        if (!doc) Fail("Poppler cannot open the file", 0);
        if (doc->info(QStringLiteral("Title")) != wantTitle)
            Fail("the title reads back as \"" + doc->info(QStringLiteral("Title")).toStdString() + "\", not \"" +
                     title + "\"",
                 0);
    }

    if (++saved % 64 == 1 && HaveQpdf()) {
        const std::string check = "qpdf --check '" + path + "'";
        if (std::system((check + " >/dev/null 2>&1").c_str()) != 0) {
            std::system(check.c_str()); // once more, to show what qpdf says
            Fail("qpdf --check fails", 0);
        }
    }
    return 0;
}

// Reads the text of page image files on TOcrQueue, as the export will, and
// reports the time, the words and the size of the text layer they make.
//
//   bench_ocr_pages [--workers N] [--lang eng] [--text-dir DIR] [--layer-dir DIR] FILE...
//
// Prints one line of "key value" pairs: pages, seconds (from the first page
// loaded to the last result taken, engines loaded before), words, and the
// text layer's bytes per page: its content as written and Flate-compressed,
// and the font's objects shared out over the pages. With --text-dir each
// page's text goes to DIR/NNN.txt (from 001), for comparison; with
// --layer-dir its text layer goes to DIR/NNN.content, for a look.
#include "TOcrFont.h"
#include "TOcrQueue.h"
#include "TOcrTextLayer.h"
#include "TPageLoader.h"

#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::size_t DeflatedSize(const std::string& data)
{
    uLongf size = compressBound(uLong(data.size()));
    std::vector<Bytef> out(size);
    compress2(out.data(), &size, reinterpret_cast<const Bytef*>(data.data()), uLong(data.size()), 6);
    return size;
}

} // namespace

int main(int argc, char** argv)
{
    int workers = 0;
    std::string languages = "eng", textDir, layerDir;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--workers" && i + 1 < argc) workers = std::atoi(argv[++i]);
        else if (a == "--lang" && i + 1 < argc) languages = argv[++i];
        else if (a == "--text-dir" && i + 1 < argc) textDir = argv[++i];
        else if (a == "--layer-dir" && i + 1 < argc) layerDir = argv[++i];
        else files.push_back(a);
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: bench_ocr_pages [--workers N] [--lang eng] [--text-dir DIR] [--layer-dir DIR] FILE...\n");
        return 2;
    }
    try {
        TOcrQueue queue(languages, workers);
        std::size_t words = 0, content = 0, deflated = 0;
        const auto start = std::chrono::steady_clock::now();
        queue.Run(
            int(files.size()),
            [&](int i) { return std::make_shared<const TIEBitmap>(LoadPage(QString::fromStdString(files[i]), 0)); },
            [&](int i, const std::shared_ptr<const TIEBitmap>& page, TOcrPage result) {
                if (!result.Message.empty()) std::fprintf(stderr, "%s: %s\n", files[i].c_str(), result.Message.c_str());
                words += result.Words.size();
                // The page at its own resolution, as the PDF writer lays it out.
                const double dpi = page->DpiX > 0 ? page->DpiX : 300;
                const double w = page->Width() * 72.0 / dpi, h = page->Height() * 72.0 / dpi;
                const std::string layer = TOcrTextLayer::PageContent(result, {h, 0, 0, w, h});
                content += layer.size();
                deflated += DeflatedSize(layer);
                char name[32];
                std::snprintf(name, sizeof name, "/%03d", i + 1);
                if (!textDir.empty()) std::ofstream(textDir + name + ".txt") << result.Text();
                if (!layerDir.empty()) std::ofstream(layerDir + name + ".content", std::ios::binary) << layer;
            });
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::size_t font = 0;
        for (const TOcrFont::TObject& o : TOcrFont::Objects(TOcrFont::TNumbers::Consecutive(1)))
            font += o.Serialise().size();
        const double n = double(files.size());
        std::printf("pages %zu seconds %.2f words %zu workers %d layer_bytes_per_page %.0f "
                    "layer_deflated_bytes_per_page %.0f font_bytes %zu font_bytes_per_page %.0f\n",
                    files.size(), seconds, words, queue.Workers(), content / n, deflated / n, font, font / n);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_ocr_pages: %s\n", e.what());
        return 1;
    }
    return 0;
}

// Builds a PDF from bilevel PBM pages the way the export does (one page per
// image, A4, shrink only and centred) and reports the time taken and the
// process's peak memory, for compare.sh.
//
//   bench_pdf_builder OUT.pdf [--pages N] [--compression g4|g3|lzw|rle|raw] PAGE.pbm...
//
// With --pages N the input pages are cycled until N pages were added. Prints
// one line: pages=N seconds=S vmhwm_kib=K.
#include "TIEBitmap.h"
#include "TIEPDFBuilder.h"
#include "TIOPDFPaperSize.h"
#include "VelmaroError.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// A binary PBM (P4, 1 = black) as a 1-bit page (1 = white).
TIEBitmap ReadPbm(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    in >> magic;
    if (magic != "P4") throw EVelmaroError("not a binary PBM file", path);
    auto number = [&]() {
        in >> std::ws;
        while (in.peek() == '#') {
            std::string comment;
            std::getline(in, comment);
            in >> std::ws;
        }
        int v = 0;
        in >> v;
        return v;
    };
    const int w = number(), h = number();
    in.get(); // the one whitespace byte before the pixels
    TIEBitmap b(w, h, TIEPixelFormat::ie1g);
    const std::size_t rowBytes = b.RowBytes();
    for (int y = 0; y < h; ++y) {
        uint8_t* row = b.Scanline(y);
        if (!in.read(reinterpret_cast<char*>(row), std::streamsize(rowBytes)))
            throw EVelmaroError("PBM file ends early", path);
        for (std::size_t i = 0; i < rowBytes; ++i) row[i] = uint8_t(~row[i]);
    }
    return b;
}

long PeakRssKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

TIOPDFCompression CompressionByName(const std::string& name)
{
    if (name == "g4") return ioPDF_G4FAX;
    if (name == "g3") return ioPDF_G3FAX2D;
    if (name == "lzw") return ioPDF_LZW;
    if (name == "rle") return ioPDF_RLE;
    if (name == "raw") return ioPDF_UNCOMPRESSED;
    throw EVelmaroError("unknown compression " + name);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUT.pdf [--pages N] [--compression g4|g3|lzw|rle|raw] PAGE.pbm...\n", argv[0]);
        return 2;
    }
    try {
        const std::string out = argv[1];
        int pages = 0;
        TIOPDFCompression compression = ioPDF_G4FAX;
        std::vector<std::string> inputs;
        for (int i = 2; i < argc; ++i) {
            if (!std::strcmp(argv[i], "--pages") && i + 1 < argc) pages = std::atoi(argv[++i]);
            else if (!std::strcmp(argv[i], "--compression") && i + 1 < argc) compression = CompressionByName(argv[++i]);
            else inputs.emplace_back(argv[i]);
        }
        if (inputs.empty()) throw EVelmaroError("no input pages");
        if (pages <= 0) pages = int(inputs.size());

        const auto start = std::chrono::steady_clock::now();
        TIEPDFBuilder builder;
        for (int i = 0; i < pages; ++i) {
            // One page in memory at a time, as in the export.
            const TIEBitmap page = ReadPbm(inputs[std::size_t(i) % inputs.size()]);
            TIOParams params;
            params.PDF_Compression = compression;
            SetPDFPaperSizeByName(params, "A4");
            params.PDF_ImageOptions = iepioShrinkOnly | iepioCentered;
            builder.AddPageWithImage(page, params);
        }
        builder.SaveToFile(out);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("pages=%d seconds=%.3f vmhwm_kib=%ld\n", pages, seconds, PeakRssKiB());
    } catch (const EVelmaroError& e) {
        std::fprintf(stderr, "bench_pdf_builder: %s\n", e.what());
        return 1;
    }
    return 0;
}

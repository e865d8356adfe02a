#pragma once
// Poppler, Ghostscript and MuPDF render a page of a PDF, and the rendering
// is compared with the bitmap the page was made of (one image pixel per
// point at 72 dpi; exact for lossless encodings, close for JPEG); Poppler's
// pdfimages lists the images and their encodings.
#include "PdfTestSupport.h"
#include "TIEBitmap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace pdftest {

struct Renderer {
    const char* tool;
    int scale; // rendered pixels per image pixel
    // Renders page `page` (from 1) of the file to out + ext(gray).
    std::string (*command)(const std::string& pdf, const std::string& out, bool gray, int page);
    const char* ext(bool gray) const { return gray ? ".pgm" : ".ppm"; }
};

inline const Renderer kRenderers[] = {
    // Poppler smooths images drawn at less than four times their size, also
    // at one pixel per point (tiff2pdf's files render blurred at 72 dpi just
    // the same), so it renders at 288 dpi, where every image pixel must
    // become a uniform 4 x 4 block.
    {"pdftoppm", 4,
     [](const std::string& pdf, const std::string& out, bool gray, int page) {
         const std::string n = std::to_string(page);
         return "pdftoppm -r 288 -aa no -aaVector no -singlefile -f " + n + " -l " + n + (gray ? " -gray" : "") + " '" +
                pdf + "' '" + out + "'";
     }},
    {"gs", 1,
     [](const std::string& pdf, const std::string& out, bool gray, int page) {
         const std::string n = std::to_string(page);
         return "gs -q -dSAFER -dNOPAUSE -dBATCH -r72 -dInterpolateControl=0 -dFirstPage=" + n + " -dLastPage=" + n +
                " -sDEVICE=" + (gray ? "pgmraw" : "ppmraw") + " -sOutputFile='" + out + (gray ? ".pgm" : ".ppm") +
                "' '" + pdf + "'";
     }},
    {"mutool", 1,
     [](const std::string& pdf, const std::string& out, bool gray, int page) {
         return std::string("mutool draw -q -r 72 -c ") + (gray ? "gray" : "rgb") + " -o '" + out +
                (gray ? ".pgm" : ".ppm") + "' '" + pdf + "' " + std::to_string(page);
     }},
};

// Compares a rendering with the bitmap: exact for lossless data, else by
// mean and peak error per channel. Returns a description of the first
// difference, or empty.
inline std::string Compare(const Pnm& r, const TIEBitmap& b, bool lossy, int scale)
{
    if (r.width != b.Width() * scale || r.height != b.Height() * scale)
        return "size " + std::to_string(r.width) + "x" + std::to_string(r.height) + " instead of " +
               std::to_string(b.Width() * scale) + "x" + std::to_string(b.Height() * scale);
    double sum = 0;
    long count = 0;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const uint32_t rgb = b.GetRGB(x / scale, y / scale);
            const uint8_t* px = r.At(x, y);
            for (int c = 0; c < r.channels; ++c) {
                const int want = r.channels == 1 ? int(rgb & 0xFF) : int((rgb >> (16 - 8 * c)) & 0xFF);
                const int d = std::abs(int(px[c]) - want);
                if (!lossy && d != 0)
                    return "pixel (" + std::to_string(x) + "," + std::to_string(y) + ") channel " + std::to_string(c) +
                           " is " + std::to_string(px[c]) + ", expected " + std::to_string(want);
                sum += d;
                ++count;
            }
        }
    if (lossy && sum / double(count) > 4.0) return "mean error " + std::to_string(sum / double(count));
    return {};
}

// Every installed renderer draws page `page` of the file as the bitmap.
inline void ExpectRenderedExactly(const TempDir& dir, const std::string& pdf, const TIEBitmap& b, bool lossy,
                                  int page = 1)
{
    const bool gray = b.PixelFormat() == TIEPixelFormat::ie1g;
    for (const auto& r : kRenderers) {
        if (!HaveTool(r.tool)) {
            std::printf("[ SKIPPED  ] %s not installed\n", r.tool);
            continue;
        }
        const std::string out = dir / (std::string("render-") + r.tool);
        std::string log;
        ASSERT_EQ(RunCommand(r.command(pdf, out, gray, page), &log), 0) << r.tool << ": " << log;
        const Pnm img = ReadPnm(out + r.ext(gray));
        ASSERT_GT(img.width, 0) << r.tool << " wrote no image";
        EXPECT_EQ(Compare(img, b, lossy, r.scale), "") << r.tool << ", page " << page;
    }
}

// pdfimages -list rows: type width height color comp bpc enc.
inline std::vector<std::vector<std::string>> ListImages(const std::string& pdf)
{
    std::string out;
    EXPECT_EQ(RunCommand("pdfimages -list '" + pdf + "'", &out), 0) << out;
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(out);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        if (n++ < 2) continue; // header and rule
        std::istringstream ls(line);
        std::vector<std::string> f;
        std::string w;
        while (ls >> w) f.push_back(w);
        if (f.size() >= 9) rows.push_back({f[2], f[3], f[4], f[5], f[6], f[7], f[8]});
    }
    return rows;
}

} // namespace pdftest

#pragma once
// Builds one page bitmap from the frames SANE delivers for it: 1-bit
// (1 = black), 8- and 16-bit grey, 8- and 16-bit RGB in one frame, or three
// frames of red, green and blue in any order. A height of -1 (a hand
// scanner) grows the page as lines arrive. Grey pages become 24-bit bitmaps
// with equal channels, 16-bit samples keep their high byte (host order, as
// SANE says). Lines are bytes_per_line long; pixels past pixels_per_line are
// dropped.
//
// Use: Begin for every frame, Feed its bytes in any pieces, EndFrame when
// sane_read says EOF; after the last frame Finish gives the page.
// Throws EScanError for parameters that make no sense (zero or negative
// width, an unknown format or depth, a frame smaller than its parameters
// say, three-pass frames of different sizes), for more lines than the
// parameters say, and for a page wider or taller than MaxSide pixels or
// larger than MaxBytes (refused before anything is allocated, so a backend's
// absurd claim cannot exhaust memory). After an error the assembler is
// reset; what it had of the page is dropped.
#include "TIEBitmap.h"

#include <sane/sane.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TFrameAssembler {
public:
    void Begin(const SANE_Parameters& p);
    void Feed(const uint8_t* data, std::size_t size);
    void EndFrame();
    // True once the frames for a whole page have ended.
    bool PageComplete() const;
    // The page, with its resolution set; resets for the next page.
    TIEBitmap Finish(int dpiX, int dpiY);
    // True when the page Finish gave last came from a grey frame of 8 or 16
    // bits: its three channels are equal in every pixel.
    bool LastPageGrey() const { return FLastPageGrey; }
    // Bytes expected for the current frame (0 when unknown).
    long long ExpectedBytes() const;
    // Drops a page under way (after a fault or a cancel); a recycled page
    // is kept.
    void Abandon();
    // A page given back once its receiver is done with it: the next page of
    // the same size and format is assembled in its memory, which spares
    // clearing and mapping a fresh bitmap for every page of a feeder scan.
    void Recycle(TIEBitmap&& spare);

    static constexpr int MaxSide = 40000;
    static constexpr long long MaxBytes = 2LL << 30;

private:
    [[noreturn]] void Fail(const std::string& detail);
    void StoreLine(const uint8_t* line);
    void GrowTo(long long rows);
    void Reset();

    SANE_Parameters FParams{};
    bool FInFrame = false;
    bool FPageOpen = false;     // the first frame of the page has begun
    bool FComplete = false;
    bool FLastPageGrey = false;
    bool FThreePass = false;
    unsigned FChannels = 0;     // three-pass frames seen: 1 red, 2 green, 4 blue
    int FPageLines = -1;        // lines the parameters promise (-1: unknown)
    long long FRows = 0;        // lines of the page, once its first frame has ended
    long long FRow = 0;         // lines of the current frame so far
    std::vector<uint8_t> FLine; // a line arriving in pieces
    std::size_t FFill = 0;
    TIEBitmap FPage;
    TIEBitmap FSpare;
};

/*
 * Builds one page bitmap from the frames SANE delivers, one line at a time. Begin checks each
 * frame's parameters and, for the page's first frame, opens the page: it reuses a recycled spare,
 * allocates the known height, or starts at 64 rows for an unknown height. Feed gathers bytes into
 * whole lines, and StoreLine converts each line into the page's 1-bit or 24-bit blue-green-red
 * layout. EndFrame checks the line count and records which three-pass colours have arrived, and
 * Finish hands over the page trimmed to its rows. Every refusal goes through Fail, which resets
 * the page state before throwing; the required order is Begin, Feed any number of times, then
 * EndFrame for each frame, then Finish.
 */
#include "TFrameAssembler.h"

#include "EScanError.h"
#include "InvertBytes.h"
#include "RowSpread.h"

#include <algorithm>
#include <cstring>

namespace {

// RGB frames carry three samples per pixel; grey frames and each single-colour frame carry one.
int ChannelsOf(SANE_Frame f) { return f == SANE_FRAME_RGB ? 3 : 1; }

// Grey and RGB frames hold the whole page in one pass; red, green and blue frames are each one
// pass of three.
bool IsSinglePass(SANE_Frame f) { return f == SANE_FRAME_GRAY || f == SANE_FRAME_RGB; }

// Bits of FChannels, where blue is the fallback, so pass only a red, green or blue frame; with all
// three seen, FChannels is 7.
unsigned ChannelBit(SANE_Frame f) { return f == SANE_FRAME_RED ? 1u : f == SANE_FRAME_GREEN ? 2u : 4u; }

// Offset of a colour in a blue-green-red pixel.
int ChannelOffset(SANE_Frame f) { return f == SANE_FRAME_RED ? 2 : f == SANE_FRAME_GREEN ? 1 : 0; }

// 16-bit samples are in the host's byte order; the page keeps the high byte.
inline uint8_t High(const uint8_t* p)
{
    uint16_t v;
    // memcpy reads the two bytes without assuming the sample is aligned, since a line may start at
    // any byte of the caller's buffer.
    std::memcpy(&v, p, 2);
    // The top eight bits of the native-order value, e.g. 0x12AB gives 0x12.
    return uint8_t(v >> 8);
}

} // namespace

// Clears the state of the page under way but leaves FSpare and FLastPageGrey alone, so a recycled
// page and the last page's grey flag outlive an abandon or a refusal.
void TFrameAssembler::Reset()
{
    FParams = {};
    FInFrame = FPageOpen = FComplete = FThreePass = false;
    FChannels = 0;
    FPageLines = -1;
    FRows = FRow = 0;
    FLine.clear();
    FFill = 0;
    FPage = TIEBitmap();
}

void TFrameAssembler::Fail(const std::string& detail)
{
    // Reset runs before the throw so the next Begin finds a clean assembler; the status is
    // SANE_STATUS_GOOD and the detail text carries the reason.
    Reset();
    throw EScanError(SANE_STATUS_GOOD, detail);
}

void TFrameAssembler::Begin(const SANE_Parameters& p)
{
    // A complete page that Finish never took is dropped so that a new page can start.
    if (FComplete) Reset(); // a finished page nobody took
    if (FInFrame) Fail("a new frame began before the last one ended");
    const bool threePass = p.format == SANE_FRAME_RED || p.format == SANE_FRAME_GREEN || p.format == SANE_FRAME_BLUE;
    if (!IsSinglePass(p.format) && !threePass) Fail("unknown frame format " + std::to_string(int(p.format)));
    if (p.depth != 1 && p.depth != 8 && p.depth != 16)
        Fail("unsupported depth of " + std::to_string(p.depth) + " bits");
    if (p.depth == 1 && p.format != SANE_FRAME_GRAY) Fail("1-bit colour frames are not supported");
    if (p.pixels_per_line <= 0) Fail("the scanner reports a width of " + std::to_string(p.pixels_per_line) + " pixels");
    // -1 is the only height allowed at or below zero, and it means unknown.
    if (p.lines == 0 || p.lines < -1) Fail("the scanner reports a height of " + std::to_string(p.lines) + " lines");
    // Checked before any byte count is derived or anything is allocated.
    if (p.pixels_per_line > MaxSide || p.lines > MaxSide)
        Fail("the scanner reports a page of " + std::to_string(p.pixels_per_line) + " x " + std::to_string(p.lines) +
             " pixels; more than " + std::to_string(MaxSide) + " a side is refused");
    // Bytes one line needs. At 1 bit, eight pixels go in a byte, rounded up (10 pixels need 2).
    // Otherwise it is pixels times channels times bytes per sample (100 pixels of 16-bit RGB need
    // 600).
    const long long needed = p.depth == 1 ? (p.pixels_per_line + 7LL) / 8
                                          : (long long)p.pixels_per_line * ChannelsOf(p.format) * (p.depth / 8);
    if (p.bytes_per_line < needed)
        Fail("the scanner reports " + std::to_string(p.bytes_per_line) + " bytes per line for " +
             std::to_string(p.pixels_per_line) + " pixels");
    // Padding is allowed, but a line longer than sixteen times its need plus 4096 bytes is
    // refused, which also bounds the size of FLine.
    if (p.bytes_per_line > 16 * needed + 4096)
        Fail("the scanner reports " + std::to_string(p.bytes_per_line) + " bytes per line for " +
             std::to_string(p.pixels_per_line) + " pixels");

    if (!FPageOpen) {
        const bool bilevel = p.depth == 1;
        // Row length rounded up to four bytes, used here for the memory check: 1-bit rows in
        // 32-pixel words (33 pixels give 8 bytes), 24-bit rows at three bytes a pixel (5 pixels
        // give 15, rounded to 16).
        const long long rowBytes =
            bilevel ? ((p.pixels_per_line + 31LL) / 32) * 4 : ((p.pixels_per_line * 3LL + 3) / 4) * 4;
        const long long startRows = p.lines > 0 ? p.lines : std::min<long long>(64, MaxSide);
        // For an unknown height, only one row is checked here; GrowTo checks again each time the
        // page grows.
        if (rowBytes * (p.lines > 0 ? p.lines : 1) > MaxBytes)
            Fail("the scanner reports a page of " + std::to_string(p.pixels_per_line) + " x " +
                 std::to_string(p.lines) + " pixels, more than this program holds in memory");
        const TIEPixelFormat format = bilevel ? TIEPixelFormat::ie1g : TIEPixelFormat::ie24RGB;
        // Every line of a known height is written, so a spare page of the
        // same size needs no clearing.
        if (p.lines > 0 && FSpare.Width() == p.pixels_per_line && FSpare.Height() == p.lines &&
            FSpare.PixelFormat() == format) {
            FPage = std::move(FSpare);
            FPage.RemoveAlphaChannel();
        } else if (p.lines > 0 && !bilevel) {
            // Every pixel byte of a known height is written before the page
            // is handed on, so a pass clearing it first would be wasted.
            FPage.AllocateForDecoder(p.pixels_per_line, p.lines, format);
        } else {
            // Unknown heights start at 64 rows and grow in GrowTo; Finish trims the unused rows.
            FPage.Allocate(p.pixels_per_line, int(startRows), format);
        }
        // A spare that did not match this page is released rather than kept.
        FSpare = TIEBitmap();
        FThreePass = threePass;
        FPageLines = p.lines;
        FPageOpen = true;
    } else {
        // Only the frames of a three-pass page follow one another.
        if (!threePass || !FThreePass) Fail("a frame of another kind followed the page's first frame");
        // FChannels records only three-pass colours, so a duplicate bit means that colour's frame
        // came again.
        if (FChannels & ChannelBit(p.format)) Fail("the same colour frame arrived twice");
        // Width, height and depth must match the first frame; bytes_per_line may differ, because
        // FLine is resized for each frame.
        if (p.pixels_per_line != FParams.pixels_per_line || p.lines != FParams.lines || p.depth != FParams.depth)
            Fail("the colour frames of a page differ in size or depth");
    }
    // FParams always holds the current frame's parameters; EndFrame and Finish read those of the
    // last frame.
    FParams = p;
    FLine.assign(std::size_t(p.bytes_per_line), 0);
    FFill = 0;
    // FRow restarts with each frame, because every three-pass frame writes rows 0 onwards into its
    // own channel.
    FRow = 0;
    FInFrame = true;
}

// Used only for unknown heights. The height at least doubles, up to MaxSide, so growing from 64 to
// 64000 rows takes about ten copies; e.g. asking for row 65 of a 64-row page gives 128 rows.
void TFrameAssembler::GrowTo(long long rows)
{
    if (rows <= FPage.Height()) return;
    if (rows > MaxSide) Fail("the page grew taller than " + std::to_string(MaxSide) + " lines");
    if ((long long)FPage.RowLen() * rows > MaxBytes) Fail("the page grew larger than this program holds in memory");
    const int height = int(std::min<long long>(std::max<long long>(rows, 2LL * FPage.Height()), MaxSide));
    TIEBitmap bigger(FPage.Width(), height, FPage.PixelFormat());
    // Only the existing rows are copied; the new rows past them are trimmed away by Finish if no
    // line fills them.
    std::memcpy(bigger.Bits(), FPage.Bits(), FPage.RowLen() * std::size_t(FPage.Height()));
    FPage = std::move(bigger);
}

void TFrameAssembler::StoreLine(const uint8_t* src)
{
    if (FPageLines >= 0 && FRow >= FPageLines)
        Fail("the scanner sent more than the " + std::to_string(FPageLines) + " lines it announced");
    if (FPageLines < 0) {
        // In a three-pass page of unknown height, a later frame may not run past the height the
        // first frame set in FRows.
        if (FChannels != 0 && FRow >= FRows) Fail("the colour frames of a page differ in height");
        GrowTo(FRow + 1);
    }
    uint8_t* dst = FPage.Scanline(int(FRow));
    const int w = FParams.pixels_per_line;
    if (FParams.depth == 1) {
        // SANE's 1 is black, the page's 1 is white.
        const int n = (w + 7) / 8;
        InvertBytes(src, dst, std::size_t(n));
        // Backends leave the bits past the width as they come (the test
        // backend: whatever its buffer held), and a writer copying whole
        // bytes would store them; they are made white, as a new page has them.
        if (w % 8) dst[n - 1] |= uint8_t(0xFF >> (w % 8));
    } else if (FParams.format == SANE_FRAME_GRAY) {
        if (FParams.depth == 8) {
            SpreadGreyRow(src, dst, w); // most of what assembling a grey page costs
        } else {
            // A 16-bit grey sample's high byte goes into all three channels, as SpreadGreyRow does
            // for 8 bits.
            for (int x = 0; x < w; ++x) dst[3 * x] = dst[3 * x + 1] = dst[3 * x + 2] = High(src + 2 * x);
        }
    } else if (FParams.format == SANE_FRAME_RGB) {
        if (FParams.depth == 8) {
            // 8-bit RGB is reordered into the page's blue-green-red.
            SwapRedBlue(src, dst, w);
        } else {
            for (int x = 0; x < w; ++x) {
                // A 16-bit RGB pixel spans six bytes: red at 0, green at 2, blue at 4; they are
                // written to the page in reverse order.
                dst[3 * x] = High(src + 6 * x + 4);
                dst[3 * x + 1] = High(src + 6 * x + 2);
                dst[3 * x + 2] = High(src + 6 * x);
            }
        }
    } else {
        // A single-colour frame writes only its own channel; the other two come from their own
        // frames.
        const int c = ChannelOffset(FParams.format);
        if (FParams.depth == 8) {
            for (int x = 0; x < w; ++x) dst[3 * x + c] = src[x];
        } else {
            for (int x = 0; x < w; ++x) dst[3 * x + c] = High(src + 2 * x);
        }
    }
    ++FRow;
}

void TFrameAssembler::Feed(const uint8_t* data, std::size_t size)
{
    if (!FInFrame) {
        // An empty piece outside a frame is tolerated; only real bytes there are refused.
        if (size == 0) return;
        Fail("data arrived outside a frame");
    }
    const std::size_t bpl = FLine.size();
    while (size > 0) {
        // When no partial line is pending, whole lines are stored straight from the caller's
        // buffer without a copy.
        if (FFill == 0 && size >= bpl) { // whole lines straight from the caller's buffer
            StoreLine(data);
            data += bpl;
            size -= bpl;
            continue;
        }
        // Otherwise FLine is topped up. A line split across calls is completed here, and a
        // trailing part waits for the next Feed, or is refused by EndFrame.
        const std::size_t n = std::min(bpl - FFill, size);
        std::memcpy(FLine.data() + FFill, data, n);
        FFill += n;
        data += n;
        size -= n;
        if (FFill == bpl) {
            StoreLine(FLine.data());
            FFill = 0;
        }
    }
}

void TFrameAssembler::EndFrame()
{
    if (!FInFrame) Fail("a frame ended that had not begun");
    // Bytes left in FLine mean the frame stopped inside a line.
    if (FFill != 0) Fail("the page ended in the middle of line " + std::to_string(FRow + 1));
    if (FPageLines >= 0 && FRow < FPageLines)
        Fail("the page ended after " + std::to_string(FRow) + " of " + std::to_string(FPageLines) + " lines");
    // A frame without any line is refused, even for an unknown height.
    if (FRow == 0) Fail("the page ended before its first line");
    // The first frame of a page fixes FRows, and each later three-pass frame must match it.
    if (FChannels == 0) {
        FRows = FRow;
    } else if (FRow != FRows) {
        Fail("the colour frames of a page differ in height");
    }
    FInFrame = false;
    if (FThreePass) FChannels |= ChannelBit(FParams.format);
    // A three-pass page is complete when all three bits are set, whatever last_frame says. A
    // single-pass page is complete only when last_frame is set. E.g. red, then green marked last,
    // gives 3 and is refused.
    if (FThreePass ? (FChannels == 7u) : bool(FParams.last_frame)) {
        FComplete = true;
    } else if (FParams.last_frame) {
        Fail("the last colour frame arrived before all three colours");
    } else if (!FThreePass) {
        Fail("a grey or colour frame is not the page's last; further frames are not supported");
    }
}

bool TFrameAssembler::PageComplete() const { return FComplete; }

TIEBitmap TFrameAssembler::Finish(int dpiX, int dpiY)
{
    if (!FComplete) Fail("the page is not complete");
    TIEBitmap page;
    // A known height ends exactly at the bitmap's height, so the page is moved out without a copy.
    if (FRows == FPage.Height()) {
        page = std::move(FPage);
    } else { // a hand scanner's page, grown in steps
        page.Allocate(FPage.Width(), int(FRows), FPage.PixelFormat());
        std::memcpy(page.Bits(), FPage.Bits(), FPage.RowLen() * std::size_t(FRows));
    }
    page.DpiX = dpiX;
    page.DpiY = dpiY;
    // Taken before Reset clears FParams, and stored after it, since Reset leaves FLastPageGrey
    // alone.
    const bool grey = FParams.format == SANE_FRAME_GRAY && FParams.depth > 1;
    Reset();
    FLastPageGrey = grey;
    return page;
}

void TFrameAssembler::Abandon() { Reset(); }

void TFrameAssembler::Recycle(TIEBitmap&& spare)
{
    // A page its receiver moved away has no pixels left (its sizes may
    // linger in the moved-from object).
    if (!spare.IsEmpty() && spare.Bits() != nullptr) FSpare = std::move(spare);
}

// Per frame, not per page: a three-pass frame of 1000 lines at 2550 bytes expects 2,550,000. An
// unknown height, or no open frame, gives 0.
long long TFrameAssembler::ExpectedBytes() const
{
    return FInFrame && FParams.lines > 0 ? (long long)FParams.lines * FParams.bytes_per_line : 0;
}

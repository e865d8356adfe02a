#include "TOcrTextLayer.h"

#include "TOcrFont.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// A count of tenths as a decimal ("12.3", "-0.2", "55"): positions and
// sizes go to a tenth of a point (under half a pixel at 300 dpi), written
// the same in every locale.
std::string Tenths(long v)
{
    const long whole = v / 10, tenth = v % 10 < 0 ? -(v % 10) : v % 10;
    std::string s = (v < 0 && whole == 0 ? "-" : "") + std::to_string(whole);
    if (tenth) s += "." + std::to_string(tenth);
    return s;
}

std::vector<uint16_t> Utf16(const std::string& utf8)
{
    std::vector<uint16_t> units;
    const auto* p = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end) {
        uint32_t c = *p++;
        int more = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (more < 0) {
            units.push_back(0xFFFD);
            continue;
        }
        c &= more == 0 ? 0x7F : (0x3F >> more);
        bool ok = true;
        for (int i = 0; i < more; ++i) {
            if (p == end || (*p & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (*p++ & 0x3F);
        }
        const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (!ok || c < least[more] || c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF) || c == 0) c = 0xFFFD;
        units.push_back(uint16_t(c));
    }
    return units;
}

} // namespace

std::string TOcrTextLayer::HexCodes(const std::string& utf8, int* count)
{
    static const char digits[] = "0123456789ABCDEF";
    const std::vector<uint16_t> units = Utf16(utf8);
    std::string hex;
    hex.reserve(units.size() * 4);
    for (uint16_t u : units) {
        for (int shift = 12; shift >= 0; shift -= 4) hex += digits[(u >> shift) & 0xF];
    }
    if (count) *count = int(units.size());
    return hex;
}

TOcrBox TOcrTextLayer::LayerBox(const TOcrPage& page, const TOcrWord& word)
{
    TOcrBox box = word.Box;
    if (word.Line < 0 || word.Line >= int(page.Lines.size())) return box;
    const TOcrLine& line = page.Lines[word.Line];
    box.Top = line.Box.Top;
    box.Bottom = line.Box.Bottom;
    // The engine measures a line's descenders and ascenders from the letters
    // it holds, so a line without a p or a q (or without a d or an l) gets
    // little room below its baseline (or above its x-height). Type keeps
    // that room on every line, about 0.4 and 0.35 of the x-height in Latin
    // faces; with it the lines of a page take alike heights and a selection
    // covers the word as set.
    const double xHeight = line.RowHeight - line.Ascenders + line.Descenders;
    if (!line.Baseline || xHeight <= 0 || line.Descenders > 0 || line.Ascenders < 0) return box;
    const double descenders = std::min<double>(line.Descenders, -0.4 * xHeight);
    const double ascenders = std::max<double>(line.Ascenders, 0.35 * xHeight);
    // Measures far from the line's ink belong to a mismeasured line (a lone
    // symbol, a rule); its ink is the better guide then.
    const double height = xHeight + ascenders - descenders;
    const double ink = line.Box.Height();
    if (height < 0.5 * ink || height > 2.0 * ink) return box;
    const double base = line.Baseline->YAt(0.5 * (word.Box.Left + word.Box.Right));
    box.Bottom = int(std::lround(base - descenders));
    box.Top = int(std::lround(base - xHeight - ascenders));
    return box;
}

std::string TOcrTextLayer::PageContent(const TOcrPage& page, const TOcrPlacement& placement,
                                       const std::string& fontResource)
{
    if (page.Words.empty() || page.Width <= 0 || page.Height <= 0) return {};
    const double sx = placement.Width / page.Width;
    const double sy = placement.Height / page.Height;
    const double em = 1000.0;
    std::string s = "q\nBT\n3 Tr\n";
    int line = -1;
    long size = 0;          // tenths of a point
    long lastX = 0, lastY = 0;  // the previous word's origin, in tenths
    bool any = false;
    for (const TOcrWord& word : page.Words) {
        const TOcrBox box = LayerBox(page, word);
        if (box.IsEmpty()) continue;
        int count = 0;
        const std::string hex = HexCodes(word.Text, &count);
        if (count == 0) continue;
        if (word.Line != line) {
            // One size for the whole line, from its first word's box (the
            // line's letter height is the same at every word).
            line = word.Line;
            size = std::lround(box.Height() * sy * 10);
            s += "/" + fontResource + " " + Tenths(size) + " Tf\n";
        }
        if (size <= 0) continue;
        const double width = box.Width() * sx;
        const double natural = count * (size / 10.0) * TOcrFont::AdvanceWidth / em;
        // The glyph box reaches Descent below the baseline: lift the baseline
        // so the box's bottom meets the word's.
        const double bottom = placement.PageHeight - (placement.Y + box.Bottom * sy);
        const long x = std::lround((placement.X + box.Left * sx) * 10);
        const long y = std::lround((bottom - (size / 10.0) * TOcrFont::Descent / em) * 10);
        // The first word is placed outright, the others from the word
        // before (Td), which keeps the stream short; both from the rounded
        // positions, so nothing drifts.
        if (!any) s += "1 0 0 1 " + Tenths(x) + " " + Tenths(y) + " Tm ";
        else s += Tenths(x - lastX) + " " + Tenths(y - lastY) + " Td ";
        lastX = x, lastY = y;
        // Whole percents: a word's width is met within half a percent.
        s += std::to_string(std::lround(100.0 * width / natural)) + " Tz <" + hex + "> Tj\n";
        any = true;
    }
    if (!any) return {};
    s += "ET\nQ\n";
    return s;
}

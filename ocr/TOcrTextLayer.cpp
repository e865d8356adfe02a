#include "TOcrTextLayer.h"

#include "TOcrFont.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// A scale of the placement ("0.24", "1.5", "2"): six decimals hold a page
// of 20,000 pixels to a hundredth of a pixel; written the same in every
// locale.
std::string Scale(double v)
{
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    std::string s(buf, ec == std::errc() ? end : buf);
    if (s.find('.') != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
    }
    return s == "-0" ? "0" : s;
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

std::string TOcrTextLayer::StringCodes(const std::string& utf8, int* count, TOcrFont::TBlocks* blocks)
{
    const std::vector<uint16_t> units = Utf16(utf8);
    std::string s = "(";
    s.reserve(2 + 2 * units.size());
    for (uint16_t u : units) {
        if (blocks) blocks->set(u >> 8);
        for (const uint8_t b : {uint8_t(u >> 8), uint8_t(u & 0xFF)}) {
            // A bare carriage return would be read as a line feed.
            if (b == '(' || b == ')' || b == '\\') s += '\\', s += char(b);
            else if (b == '\r') s += "\\r";
            else s += char(b);
        }
    }
    s += ')';
    if (count) *count = int(units.size());
    return s;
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
                                       const std::string& fontResource, TOcrFont::TBlocks* blocks)
{
    if (page.Words.empty() || page.Width <= 0 || page.Height <= 0) return {};
    const double sx = placement.Width / page.Width;
    const double sy = placement.Height / page.Height;
    if (!(sx > 0) || !(sy > 0)) return {};
    // The text is set in page pixels, counted up from the bitmap's bottom
    // row: one matrix maps them onto the image, and every position and size
    // after it is a whole number (the boxes are whole pixels), which keeps
    // the stream short.
    const double bottom = placement.PageHeight - (placement.Y + placement.Height);
    std::string s = "q\n" + Scale(sx) + " 0 0 " + Scale(sy) + " " + Scale(placement.X) + " " + Scale(bottom) +
                    " cm\nBT\n3 Tr\n";
    const std::string font = "/" + fontResource + " ";
    int line = -1;
    long size = 0, scale = -1;  // the size and the horizontal scaling in force
    long lastX = 0, lastY = 0; // the previous word's origin
    bool any = false;
    for (const TOcrWord& word : page.Words) {
        const TOcrBox box = LayerBox(page, word);
        if (box.IsEmpty()) continue;
        int count = 0;
        const std::string codes = StringCodes(word.Text, &count, blocks);
        if (count == 0) continue;
        if (word.Line != line) {
            // One size for the whole line, from its first word's box (the
            // line's letter height is the same at every word, give or take
            // a pixel of rounding), set only when it differs from the line
            // before.
            line = word.Line;
            if (box.Height() != size) {
                size = box.Height();
                s += font + std::to_string(size) + " Tf\n";
            }
        }
        // The glyph box reaches Descent below the baseline: lift the baseline
        // so the box's bottom meets the word's.
        const long x = box.Left;
        const long y = page.Height - box.Bottom - std::lround(double(size) * TOcrFont::Descent / 1000.0);
        // Positions go from the word before (Td; the first from the origin
        // BT sets), so nothing drifts.
        s += std::to_string(x - lastX) + " " + std::to_string(y - lastY) + " Td ";
        lastX = x, lastY = y;
        // Whole percents: a word's width is met within half a percent.
        const double natural = count * double(size) * TOcrFont::AdvanceWidth / 1000.0;
        const long tz = std::lround(100.0 * box.Width() / natural);
        if (tz != scale) s += std::to_string(tz) + " Tz";
        scale = tz;
        s += codes + "Tj\n";
        any = true;
    }
    if (!any) return {};
    s += "ET\nQ\n";
    return s;
}

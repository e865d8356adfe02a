#include "PDFFormat.h"

#include "TStream.h"
#include "VelmaroError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <random>

std::string PDFIntToString(int64_t value)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string FormatPDFFixed(double value)
{
    if (!std::isfinite(value)) value = 0;
    char buf[400];
    // Adding 0.0 turns -0.0 into 0.0, so nothing prints as "-0.00" by accident;
    // values that round to zero from below still print "-0.00" like printf does.
    const auto r = std::to_chars(buf, buf + sizeof buf, value + 0.0, std::chars_format::fixed, 2);
    return std::string(buf, r.ptr);
}

std::string FormatPDFReal(double value)
{
    if (!std::isfinite(value)) return "0";
    if (value == std::trunc(value)) {
        if (std::fabs(value) < 1e18) return PDFIntToString(int64_t(value));
        char buf[400];
        const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 0);
        return std::string(buf, r.ptr);
    }
    return FormatPDFFixed(value);
}

std::string EscapePDFString(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + 8);
    for (const char c : bytes) {
        switch (c) {
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        case '(': out += "\\("; break;
        case ')': out += "\\)"; break;
        case '\\': out += "\\\\"; break;
        default: out += c;
        }
    }
    return out;
}

std::string EscapePDFName(std::string_view bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto c = uint8_t(ch);
        if (c < 33 || c > 126) {
            out += '#';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

std::string FormatXRefEntry(int64_t offset)
{
    if (offset < 0 || offset > kMaxPDFXRefOffset)
        throw EVelmaroError("the PDF document is too large: an object starts at byte " + PDFIntToString(offset) +
                            ", beyond the 10 digits of the cross-reference table");
    std::string digits = PDFIntToString(offset);
    return std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
}

std::string FormatPDFID(const TPDFDocumentID& id)
{
    static const char hex[] = "0123456789abcdef";
    std::string out = "<";
    for (const uint8_t b : id) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    out += '>';
    return out;
}

TPDFDocumentID RandomPDFDocumentID()
{
    std::random_device rd;
    TPDFDocumentID id{};
    for (std::size_t i = 0; i < id.size(); i += 4) {
        const uint32_t v = rd();
        for (std::size_t k = 0; k < 4; ++k) id[i + k] = uint8_t(v >> (8 * k));
    }
    return id;
}

namespace {

// Decodes one UTF-8 sequence at `i`; returns false (and leaves `i`) when the
// bytes there are not a valid sequence.
bool NextCodePoint(std::string_view s, std::size_t& i, uint32_t& cp)
{
    const auto b0 = uint8_t(s[i]);
    int len = 0;
    if (b0 < 0x80) { cp = b0; len = 1; }
    else if ((b0 & 0xE0) == 0xC0) { cp = b0 & 0x1F; len = 2; }
    else if ((b0 & 0xF0) == 0xE0) { cp = b0 & 0x0F; len = 3; }
    else if ((b0 & 0xF8) == 0xF0) { cp = b0 & 0x07; len = 4; }
    else return false;
    if (i + len > s.size()) return false;
    for (int k = 1; k < len; ++k) {
        const auto b = uint8_t(s[i + k]);
        if ((b & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (b & 0x3F);
    }
    static const uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
    return true;
}

} // namespace

std::string PDFTextString(std::string_view utf8)
{
    std::string latin;
    std::u32string wide;
    bool needsUnicode = false;
    for (std::size_t i = 0; i < utf8.size();) {
        uint32_t cp = 0;
        if (!NextCodePoint(utf8, i, cp)) cp = uint8_t(utf8[i++]); // keep a stray byte as it is
        if (cp > 0xFF) needsUnicode = true;
        latin += char(cp & 0xFF);
        wide += char32_t(cp);
    }
    if (!needsUnicode) return latin;
    std::string out = "\xFE\xFF";
    auto put16 = [&out](uint32_t u) {
        out += char(u >> 8);
        out += char(u & 0xFF);
    };
    for (const char32_t c : wide) {
        if (c >= 0x10000) {
            const uint32_t v = c - 0x10000;
            put16(0xD800 + (v >> 10));
            put16(0xDC00 + (v & 0x3FF));
        } else {
            put16(c);
        }
    }
    return out;
}

void PDFWrite(TStream& stream, const void* data, std::size_t count)
{
    if (count != 0 && stream.Write(data, count) != count) throw EVelmaroError("cannot write the PDF document");
}

void PDFWrite(TStream& stream, std::string_view text) { PDFWrite(stream, text.data(), text.size()); }

bool SameTextIgnoringCase(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

#pragma once
// Text formatting shared by the PDF objects and the document builder.
//
// Every number is formatted here, by hand or with std::to_chars, never with
// printf or iostreams: those follow the user's locale and would write
// "0,50" under a German one, which no PDF reader accepts.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class TStream;

// Decimal digits of an integer, "-" first when negative.
std::string PDFIntToString(int64_t value);

// A real object's text: a whole value as an integer ("1"), anything else with
// two decimals ("0.50", "-12.25").
std::string FormatPDFReal(double value);

// Fixed notation with exactly two decimals ("595.00", "-0.50"), as used in
// content streams.
std::string FormatPDFFixed(double value);

// The bytes of a literal string with b, t, n, f, r, parentheses and the
// backslash escaped; other bytes (also those above 127) unchanged.
std::string EscapePDFString(std::string_view bytes);

// A name's text after the slash: bytes outside 33..126 as #XX.
std::string EscapePDFName(std::string_view bytes);

// One 20-byte cross-reference entry for an object at `offset`. Throws
// EVelmaroError when the offset does not fit the ten digits of the entry.
std::string FormatXRefEntry(int64_t offset);
constexpr int64_t kMaxPDFXRefOffset = 9'999'999'999;

// "<" + 32 lower-case hex digits + ">".
using TPDFDocumentID = std::array<uint8_t, 16>;
std::string FormatPDFID(const TPDFDocumentID& id);
// 16 bytes from std::random_device.
TPDFDocumentID RandomPDFDocumentID();

// Converts UTF-8 text for an 8-bit string object: Latin-1 when every
// character fits, else UTF-16BE with its byte-order mark, as PDF text strings
// allow. Bytes that are not valid UTF-8 are kept as they are.
std::string PDFTextString(std::string_view utf8);

// ASCII letters compared without regard to case (keys, paper names).
bool SameTextIgnoringCase(std::string_view a, std::string_view b);

// Writes all bytes or throws EVelmaroError: a short write means the medium
// failed and the document would be incomplete.
void PDFWrite(TStream& stream, std::string_view text);
void PDFWrite(TStream& stream, const void* data, std::size_t count);

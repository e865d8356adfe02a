#pragma once
// Reading, decoding and writing the program's small text files: params.ini,
// curlang.ini and the language files.
//
// Everything here is linear in the size of its input and never fails on bad
// bytes: undecodable UTF-8 becomes U+FFFD, an odd trailing UTF-16 byte becomes
// U+FFFD, NUL bytes stay as U+0000 characters. Only the file system can make
// these functions fail, and then they throw EVelmaroError naming the path and
// the system's reason.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string>

// The whole content of a file. Throws EVelmaroError (path, reason) when the
// file cannot be opened or read (a directory, no permission, I/O error).
QByteArray ReadFileBytes(const QString& path);

// UTF-8, skipping a leading byte-order mark; invalid sequences become U+FFFD.
QString DecodeUtf8Text(const QByteArray& bytes);

// A byte-order mark decides (EF BB BF UTF-8, FF FE UTF-16 LE, FE FF UTF-16 BE);
// without one the bytes are UTF-8 when they are valid UTF-8, else Windows-1252.
// Both decoders drop marks repeated after the first (U+FEFF at the start of
// the text), so the first line keeps its key however often a mark was added.
QString DecodeTextBytes(const QByteArray& bytes);

bool IsValidUtf8(const QByteArray& bytes);
QString DecodeWindows1252(const QByteArray& bytes);

// Splits at CR LF, lone CR and lone LF. A line break at the very end does not
// start another line, so "a\r\n" is one line and the empty text is none.
QStringList SplitTextLines(const QString& text);

// Removes blanks, line breaks and other control characters (everything up to
// U+0020) from both ends.
QString TrimBlanks(const QString& text);

// UTF-8 with a byte-order mark, every line (the last included) ended by CR LF.
QByteArray EncodeUtf8BomCrLf(const QStringList& lines);

// Writes EncodeUtf8BomCrLf(lines) beside the target and renames it over the
// target only when complete, so a failed write leaves the old file intact.
// Throws EVelmaroError (path, reason).
void WriteTextFileUtf8Bom(const QString& path, const QStringList& lines);

// The path as the file system takes it (UTF-8 on these systems).
std::string NativePath(const QString& path);

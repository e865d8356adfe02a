#include "TextFile.h"

#include "TStream.h"
#include "VelmaroError.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string NativePath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

QByteArray ReadFileBytes(const QString& path)
{
    const std::string native = NativePath(path);
    // Non-blocking open: a FIFO in a file's place must not stall start-up.
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw EVelmaroError(std::string("cannot open file: ") + std::strerror(errno), native);
    struct stat st{};
    const bool statOk = ::fstat(fd, &st) == 0;
    if (!statOk || !S_ISREG(st.st_mode)) {
        // Devices and pipes could be endless; only plain files are read.
        const std::string reason = !statOk                 ? std::strerror(errno)
                                   : S_ISDIR(st.st_mode) ? std::strerror(EISDIR)
                                                         : "not a regular file";
        ::close(fd);
        throw EVelmaroError("cannot read file: " + reason, native);
    }
    QByteArray bytes;
    bytes.reserve(qsizetype(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            throw EVelmaroError(std::string("cannot read file: ") + std::strerror(err), native);
        }
        bytes.append(buf, n);
    }
    ::close(fd);
    return bytes;
}

// The text after a byte-order mark, without the marks some editors add to a
// file that already has one (U+FEFF at the start is never meant as text).
static QString WithoutMarks(const QString& text)
{
    qsizetype n = 0;
    while (n < text.size() && text.at(n) == QChar::ByteOrderMark) ++n;
    return n ? text.mid(n) : text;
}

QString DecodeUtf8Text(const QByteArray& bytes)
{
    const QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF")) return WithoutMarks(QString::fromUtf8(view.sliced(3)));
    return QString::fromUtf8(view);
}

bool IsValidUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString ignored = decoder.decode(bytes);
    return !decoder.hasError();
}

QString DecodeWindows1252(const QByteArray& bytes)
{
    // 0x80..0x9F differ from Latin-1; the five undefined positions map to the
    // C1 control of the same number, as Windows does.
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        *out++ = (b >= 0x80 && b < 0xA0) ? QChar(high[b - 0x80]) : QChar(b);
    }
    return text;
}

static QString DecodeUtf16(QByteArrayView body, bool bigEndian)
{
    const qsizetype units = body.size() / 2;
    QString text(units, Qt::Uninitialized);
    QChar* out = text.data();
    const auto* p = reinterpret_cast<const unsigned char*>(body.data());
    for (qsizetype i = 0; i < units; ++i, p += 2)
        *out++ = QChar(bigEndian ? char16_t((p[0] << 8) | p[1]) : char16_t((p[1] << 8) | p[0]));
    if (body.size() % 2) text.append(QChar::ReplacementCharacter);
    return text;
}

QString DecodeTextBytes(const QByteArray& bytes)
{
    const QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF")) return WithoutMarks(QString::fromUtf8(view.sliced(3)));
    if (view.startsWith("\xFF\xFE")) return WithoutMarks(DecodeUtf16(view.sliced(2), false));
    if (view.startsWith("\xFE\xFF")) return WithoutMarks(DecodeUtf16(view.sliced(2), true));
    return IsValidUtf8(bytes) ? QString::fromUtf8(bytes) : DecodeWindows1252(bytes);
}

QStringList SplitTextLines(const QString& text)
{
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n') continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') ++i;
        start = i + 1;
    }
    if (start < n) lines.append(text.mid(start));
    return lines;
}

QString TrimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20) ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20) --end;
    return text.mid(begin, end - begin);
}

QByteArray EncodeUtf8BomCrLf(const QStringList& lines)
{
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString& line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

void WriteTextFileUtf8Bom(const QString& path, const QStringList& lines)
{
    const QByteArray bytes = EncodeUtf8BomCrLf(lines);
    TAtomicFile file(NativePath(path));
    if (file.Stream().Write(bytes.constData(), std::size_t(bytes.size())) != std::size_t(bytes.size()))
        throw EVelmaroError(std::string("cannot write file: ") + std::strerror(errno ? errno : EIO), file.TargetPath());
    file.Commit();
}

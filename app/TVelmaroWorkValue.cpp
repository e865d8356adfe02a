#include "TVelmaroWorkValue.h"

#include "TPageLimits.h"

#include "InstallFolder.h"
#include "TextFile.h"
#include "VelmaroError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <sys/stat.h>
#include <vector>

namespace {

QString SystemReason(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// Creates `folder` (ending with "/") unless it is already a folder. The two
// base folders are created with their parents: on a fresh account even
// ~/.config or ~/.local/share may be missing. On failure returns the folder
// that could not be made and the system's reason.
std::pair<QString, QString> MakeFolder(const QString& folder, bool withParents)
{
    QString path = folder;
    while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
    if (QFileInfo(path).isDir()) return {};
    if (withParents) {
        const QString parent = QFileInfo(path).path();
        if (parent != path && !QFileInfo(parent).isDir()) {
            auto failure = MakeFolder(parent, true);
            if (!failure.second.isEmpty()) return failure;
        }
    }
    if (::mkdir(NativePath(path).c_str(), 0777) != 0 && !(errno == EEXIST && QFileInfo(path).isDir()))
        return {path, SystemReason(errno)};
    return {};
}

struct TFolderErrors {
    std::vector<QString> Lines;
    bool Check(const QString& folder, bool withParents)
    {
        const auto [failed, reason] = MakeFolder(folder, withParents);
        if (reason.isEmpty()) return true;
        Lines.push_back(failed + QStringLiteral(": cannot create folder: ") + reason);
        return false;
    }
};

bool IsAsciiTrue(const QString& text)
{
    if (text.size() != 4) return false;
    static const char16_t upper[] = u"TRUE";
    for (int i = 0; i < 4; ++i) {
        char16_t c = text.at(i).unicode();
        if (c >= u'a' && c <= u'z') c = char16_t(c - 0x20);
        if (c != upper[i]) return false;
    }
    return true;
}

}  // namespace

QString TVelmaroWorkValue::GetSpecialFolderPath(int csidl)
{
    QStandardPaths::StandardLocation location;
    switch (csidl) {
    case CSIDL_APPDATA: location = QStandardPaths::GenericConfigLocation; break;
    case CSIDL_LOCAL_APPDATA: location = QStandardPaths::GenericDataLocation; break;
    case CSIDL_PERSONAL: location = QStandardPaths::DocumentsLocation; break;
    default: return {};
    }
    QString path = QStandardPaths::writableLocation(location);
    while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
    return path;
}

bool TVelmaroWorkValue::SetPathDefault()
{
    TFolderErrors errors;

    const QString roaming = GetSpecialFolderPath(CSIDL_APPDATA) + u'/' + FAppName + u'/';
    const bool firstRun = !QFileInfo(roaming).isDir();
    const bool roamingOk = errors.Check(roaming, true);
    if (firstRun) {
        // The installer's choice of language counts only for a user's first run.
        const QString install = GetInstallFolder();
        const QString curlang = install + QStringLiteral("/curlang.ini");
        if (!install.isEmpty() && QFileInfo::exists(curlang)) {
            try {
                FCurLang = TrimBlanks(DecodeTextBytes(ReadFileBytes(curlang)));
            } catch (const EVelmaroError& e) {
                errors.Lines.push_back(QString::fromStdString(e.what()));
            }
        }
    }
    Fpath_ini = roaming + QStringLiteral("INI/");
    if (roamingOk) errors.Check(Fpath_ini, false);

    const QString local = GetSpecialFolderPath(CSIDL_LOCAL_APPDATA) + u'/' + FAppName + u'/';
    const bool localOk = errors.Check(local, true);
    // Lower-case names, as the paths spell them: this file system tells case apart.
    Fpath_indocs = local + QStringLiteral("indocs/");
    Fpath_tmp = local + QStringLiteral("tmp/");
    Fpath_scandocs = local + QStringLiteral("scandocs/");
    Fpath_assembly = local + QStringLiteral("assembly/");
    if (localOk)
        for (const QString* folder : {&Fpath_indocs, &Fpath_tmp, &Fpath_scandocs, &Fpath_assembly})
            errors.Check(*folder, false);

    if (!errors.Lines.empty()) {
        QString message;
        for (const QString& line : errors.Lines) message += (message.isEmpty() ? QString() : QStringLiteral("\n")) + line;
        throw EVelmaroError(message.toStdString());
    }
    return true;
}

void TVelmaroWorkValue::ClearFolderImage(const QString& path)
{
    if (TrimBlanks(path).isEmpty()) return;
    static const char* const patterns[] = {".bmp", ".png", ".jpeg", ".jpg", ".tif", ".tiff"};
    const QDir dir(path);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const char* suffix : patterns)
        for (const QFileInfo& entry : entries)
            if (entry.fileName().endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
                QFile::remove(entry.filePath());  // a file that will not go stays, silently
}

bool TVelmaroWorkValue::StrToBoolean(const QString& text)
{
    return IsAsciiTrue(text);
}

namespace {

// The page sources' limits, from three settings whose defaults are the
// limits' own: MaxPageSide (pixels a side), MaxPagePixels (width x height)
// and PageTimeLimit (seconds to render one page, 0 = none). A missing or
// unreadable value keeps the default.
void ApplyPageLimits(const TParamsList& params)
{
    TPageLimits limits;
    bool ok = false;
    const qlonglong side = params.Values(QStringLiteral("MaxPageSide")).trimmed().toLongLong(&ok);
    if (ok && side > 0) limits.MaxSide = side;
    const qlonglong pixels = params.Values(QStringLiteral("MaxPagePixels")).trimmed().toLongLong(&ok);
    if (ok && pixels > 0) limits.MaxPixels = pixels;
    const int seconds = params.Values(QStringLiteral("PageTimeLimit")).trimmed().toInt(&ok);
    if (ok && seconds >= 0) limits.PageTimeoutSeconds = seconds;
    TPageLimits::SetCurrent(limits);
}

} // namespace

void TVelmaroWorkValue::Load_Option()
{
    const QString path = ParamsINIPath();
    FParamsReadError.clear();
    std::string failure;

    struct stat st;
    const std::string native = NativePath(path);
    if (::stat(native.c_str(), &st) == 0) {
        try {
            FparamsINI.SetText(ReadFileBytes(path));
        } catch (const EVelmaroError& e) {
            failure = e.what();
        }
    } else if (errno != ENOENT && errno != ENOTDIR) {
        // It may well exist: reading it is impossible, not unnecessary.
        failure = native + ": cannot open file: " + std::strerror(errno);
    }
    if (!failure.empty()) {
        FparamsINI.Clear();
        FParamsReadError = QString::fromStdString(failure);
    }

    if (FparamsINI.Count() == 0) ParamsINItoDefault();
    ApplyPageLimits(FparamsINI);

    if (TrimBlanks(FCurLang).isEmpty()) {
        const QString lang = FparamsINI.Values(QStringLiteral("lang"));
        FCurLang = TrimBlanks(lang).isEmpty() ? QStringLiteral("english") : lang;
    }

    if (!failure.empty())
        throw EVelmaroError(failure + "\nThe default settings are used; the file will not be overwritten.");
}

void TVelmaroWorkValue::ParamsINItoDefault()
{
    const QString lang = TrimBlanks(FCurLang);
    FparamsINI.SetValues(QStringLiteral("lang"), lang.isEmpty() ? QStringLiteral("english") : lang);
}

void TVelmaroWorkValue::Save_Option()
{
    QString path = ParamsINIPath();
    if (!FParamsReadError.isEmpty())
        throw EVelmaroError(
            "settings not saved: the file could not be read at start-up and is left as it is (" +
                FParamsReadError.toStdString() + ")",
            NativePath(path));
    if (Fpath_ini.isEmpty()) throw EVelmaroError("settings not saved: the settings folder is not known");
    // Keep a settings file that is a link to elsewhere a link.
    const QFileInfo info(path);
    if (info.isSymLink() && info.exists()) path = info.canonicalFilePath();
    WriteTextFileUtf8Bom(path, FparamsINI.Lines());
}

#include "InstallFolder.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdlib>

static QString WithoutTrailingSlash(QString folder)
{
    while (folder.size() > 1 && folder.endsWith(u'/')) folder.chop(1);
    return folder;
}

QString GetInstallFolder()
{
    const char* env = std::getenv("VELMARO_INSTALL_DIR");
    if (env && *env) return WithoutTrailingSlash(QFile::decodeName(env));
    // Beside the executable's bin/ first, so an installed tree works wherever
    // it was put (a package unpacked into another folder included).
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/velmaro");
        if (QFileInfo(beside + QStringLiteral("/Lang")).isDir()) return QFileInfo(beside).canonicalFilePath();
    }
#ifdef VELMARO_INSTALLED_DATA_DIR
    const QString installed = QStringLiteral(VELMARO_INSTALLED_DATA_DIR);
    if (QFileInfo(installed).isDir()) return WithoutTrailingSlash(installed);
#endif
    if (QCoreApplication::instance()) return WithoutTrailingSlash(QCoreApplication::applicationDirPath());
    return {};
}

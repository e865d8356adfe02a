#include "LanguageFolder.h"

#include "InstallFolder.h"
#include "TLocalizer.h"

#include <QDir>

namespace {
QStringList LanguageFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("language.*")}, QDir::Files, QDir::Name);
}

QString CodeOf(const QString& fileName)
{
    return fileName.mid(fileName.lastIndexOf(QLatin1Char('.')) + 1).left(2);
}
} // namespace

QString LanguageFolder()
{
    return GetInstallFolder() + QStringLiteral("/Lang/");
}

QStringList LanguageNamesInFolder(const QString& folder, const TLocalizer& table)
{
    QStringList names;
    for (const QString& f : LanguageFiles(folder)) {
        const QString name = table.LanguageNameForCode(CodeOf(f));
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

QString LanguageFileWithCode(const QString& folder, const QString& code)
{
    for (const QString& f : LanguageFiles(folder))
        if (CodeOf(f) == code)
            return QDir(folder).filePath(f);
    return {};
}

#include "TQtTranslations.h"

#include "TLocalizer.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

bool TQtTranslations::Apply(const QString& languageName)
{
    static std::unique_ptr<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    QString code;
    for (const TLanguageCode& c : Localizer().LanguageCodes())
        if (c.Name.compare(languageName.trimmed(), Qt::CaseInsensitive) == 0)
            code = c.Code;
    if (code.isEmpty() || code == QLatin1String("en"))
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
    return true;
}

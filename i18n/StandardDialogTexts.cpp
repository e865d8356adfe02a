#include "StandardDialogTexts.h"

#include "TLocalizer.h"
#include "TextFile.h"

const QStringList& StandardDialogKeys()
{
    static const QStringList keys = {
        QStringLiteral("SMsgDlgWarning"),  QStringLiteral("SMsgDlgError"),
        QStringLiteral("SMsgDlgInformation"), QStringLiteral("SMsgDlgConfirm"),
        QStringLiteral("SMsgDlgYes"),      QStringLiteral("SMsgDlgNo"),
        QStringLiteral("SMsgDlgOK"),       QStringLiteral("SMsgDlgCancel"),
        QStringLiteral("SMsgDlgHelp"),     QStringLiteral("SMsgDlgHelpNone"),
        QStringLiteral("SMsgDlgHelpHelp"), QStringLiteral("SMsgDlgAbort"),
        QStringLiteral("SMsgDlgRetry"),    QStringLiteral("SMsgDlgIgnore"),
        QStringLiteral("SMsgDlgAll"),      QStringLiteral("SMsgDlgNoToAll"),
        QStringLiteral("SMsgDlgYesToAll"), QStringLiteral("SOKButton"),
        QStringLiteral("SCancelButton"),   QStringLiteral("SYesButton"),
        QStringLiteral("SNoButton"),       QStringLiteral("SHelpButton"),
        QStringLiteral("SCloseButton"),    QStringLiteral("SIgnoreButton"),
    };
    return keys;
}

std::vector<std::pair<QString, QString>> StandardDialogTexts(const TLocalizer& table)
{
    std::vector<std::pair<QString, QString>> texts;
    for (const QString& key : StandardDialogKeys()) {
        const QString text = table.LocalizeText(key);
        if (!TrimBlanks(text).isEmpty()) texts.emplace_back(key, text);
    }
    return texts;
}

std::vector<std::pair<QString, QString>> StandardDialogTexts()
{
    return StandardDialogTexts(Localizer());
}

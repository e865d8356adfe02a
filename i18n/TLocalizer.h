#pragma once
// The string table every user-visible text comes from: the built-in English
// entries, overlaid by the language file of the current language.
//
// Used from the user-interface thread only; no lock. The program uses the one
// table behind Localizer() through the free functions below; tests and the
// language editor may make their own.
#include "TLocalizeEntry.h"

#include <QHash>
#include <QString>

#include <vector>

class TLanguageFile;

class TLocalizer {
public:
    // Starts filled with the built-in entries.
    TLocalizer();

    // Empties both lists and refills them with the built-in entries.
    void LoadDefaultLocalize();
    // Text of the first entry whose key equals `key` without regard to letter
    // case (a trailing blank is part of a key); empty text when there is none.
    QString LocalizeText(const QString& key) const;

    const std::vector<TLocalizeEntry>& LocalizeStrings() const { return FStrings; }
    const std::vector<TLanguageCode>& LanguageCodes() const { return FCodes; }

    // GetInstallFolder() + "/Lang/language." + the code whose name equals
    // `name` in ASCII upper case; the empty name gives the prefix without a
    // code; an unknown name gives the empty text.
    QString LanguageFilePath(const QString& name) const;
    // Name for a code, codes compared without regard to letter case; empty
    // when unknown.
    QString LanguageNameForCode(const QString& code) const;
    // Code for a name, compared exactly; empty when unknown.
    QString LanguageCodeForName(const QString& name) const;

    // LoadDefaultLocalize, then overlays the language file of `curLang`.
    // Returns false, with the reason in *error, when there is no file for the
    // language or it cannot be read; the table then holds the English texts.
    bool LoadLanguage(const QString& curLang, QString* error = nullptr);
    // Overlays the values of a language file on the current table: only keys
    // that are built in, empty values skipped, the value rule applied.
    void ApplyLanguageFile(const TLanguageFile& file);

private:
    int IndexOf(const QString& key) const;

    std::vector<TLocalizeEntry> FStrings;
    std::vector<TLanguageCode> FCodes;
    QHash<QString, int> FIndex;  // case-folded key -> first entry
};

// The program's one string table.
TLocalizer& Localizer();
QString LocalizeText(const QString& key);
void LoadDefaultLocalize();
bool LoadLanguage(const QString& curLang, QString* error = nullptr);
QString LanguageFilePath(const QString& name);

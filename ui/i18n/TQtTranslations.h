#pragma once
// Qt's own texts (the file dialog's columns and side panel, the context menu
// of edit fields) in the interface language, from Qt's translation files
// (qtbase_<code>.qm) when they are installed. User-interface thread only.
#include <QString>

class TQtTranslations {
public:
    // Installs Qt's translation for a language name ("GERMAN", "russian"),
    // replacing the one installed before; English, a name without a code or
    // a missing file leave Qt's English texts. True when one was installed.
    static bool Apply(const QString& languageName);
};

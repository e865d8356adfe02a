#pragma once
// A translator's table (i18n/translations/<code>.txt) turned into the entries
// of a language file in the order of the built-in table.
//
// Table format: UTF-8 lines "key=text"; lines that are empty or start with
// "#" are skipped. The key is trimmed; the text is taken as written, and a
// text whose outer blanks matter is written between single quotes.
#include "TLocalizeEntry.h"

#include <QByteArray>
#include <QStringList>

#include <vector>

struct TTranslationResult {
    // Block markers as built in; every other entry with its translation
    // enclosed in single quotes (as the editor would write it), or empty
    // when the table has none.
    std::vector<TLocalizeEntry> Entries;
    QStringList Missing;  // built-in keys without a translation
    QStringList Unknown;  // table keys that are not built in
};

TTranslationResult TranslateBuiltinTable(const QByteArray& table);

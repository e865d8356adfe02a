#pragma once
// Writes language files the way the language editor saves them: UTF-8 with a
// byte-order mark, CR LF after every line, "//" + block name before each
// block, then key=value lines.
#include "TLocalizeEntry.h"

#include <QString>
#include <QStringList>

#include <vector>

// One line per entry: a block marker gives "//" + its block name; any other
// entry gives its key trimmed, "=", and its text trimmed and enclosed in
// single quotes (a quote is added only where the text does not already start,
// or end, with one); an empty text leaves nothing after "=".
QStringList ComposeLanguageFileLines(const std::vector<TLocalizeEntry>& entries);

// Writes the composed lines to `path`, replacing it only once complete.
// Throws EVelmaroError (path, reason).
void WriteLanguageFile(const QString& path, const std::vector<TLocalizeEntry>& entries);

// The built-in English table as the editor would hold it after loading the
// shipped language.en: every text already enclosed in quotes, so its blanks
// survive the editor's trimming.
std::vector<TLocalizeEntry> BuiltinLanguageFileEntries();

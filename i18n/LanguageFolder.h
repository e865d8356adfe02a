#pragma once
// The language files present in the install folder's "Lang/".
#include <QString>
#include <QStringList>

class TLocalizer;

// GetInstallFolder() + "/Lang/".
QString LanguageFolder();

// For every file "language.*" in `folder`, in file-name order: the name that
// `table` gives for the code, that is the first two characters after the
// last dot of the file name ("language.en.bak" gives "ba", Bashkir). Files
// whose code has no name are left out; two files for one code give the name
// twice.
QStringList LanguageNamesInFolder(const QString& folder, const TLocalizer& table);

// The file "language.*" in `folder` whose code equals `code` exactly, or the
// empty text.
QString LanguageFileWithCode(const QString& folder, const QString& code);

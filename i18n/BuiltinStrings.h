#pragma once
// The program's own English string table and its list of language codes, in
// the order the language editor shows and writes them.
#include "TLocalizeEntry.h"

#include <vector>

const std::vector<TLocalizeEntry>& BuiltinLocalizeStrings();
const std::vector<TLanguageCode>& BuiltinLanguageCodes();

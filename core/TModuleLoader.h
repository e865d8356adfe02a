#pragma once
// Parts of the program that bring many libraries with them (the text
// recognition engine, the page readers with Qt's image formats and Poppler)
// live in modules loaded on first use: linked in, those libraries would be
// mapped and relocated at every start of every command, whether or not it
// reads a page.
//
// A module is looked for beside the installed program (bin/../lib/.../velmaro),
// or in the build tree's modules folder for a program run from there. It is
// loaded once and stays for the life of the process; RTLD_GLOBAL, so that the
// libraries it brings are found by name like any other.
#include <string>

namespace TModuleLoader {

// Function `name` of module `fileName`, the module loaded on the first call.
// Throws EVelmaroError "the <what> module cannot be loaded: <reason>" when
// the module cannot be loaded or has no such function (another version's).
void* Function(const std::string& fileName, const char* name, const std::string& what);

} // namespace TModuleLoader

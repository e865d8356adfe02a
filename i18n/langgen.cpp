// velmaro-langgen: writes the English language file from the built-in table.
//   velmaro-langgen <path of language.en>
#include "LanguageFileWriter.h"

#include "VelmaroError.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    try {
        WriteLanguageFile(QString::fromLocal8Bit(argv[1]), BuiltinLanguageFileEntries());
    } catch (const EVelmaroError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

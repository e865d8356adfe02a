// velmaro-langfill: writes a language file from a translator's table.
//   velmaro-langfill <table> <output language file>
// Lists built-in keys the table does not translate (they stay English) and
// table keys that are not built in; exits 1 when there are any.
#include "LanguageFileWriter.h"
#include "TextFile.h"
#include "TranslationTable.h"
#include "VelmaroError.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <table> <output file>\n", argv[0]);
        return 2;
    }
    try {
        const TTranslationResult r = TranslateBuiltinTable(ReadFileBytes(QString::fromLocal8Bit(argv[1])));
        WriteLanguageFile(QString::fromLocal8Bit(argv[2]), r.Entries);
        for (const QString& k : r.Missing)
            std::fprintf(stderr, "not translated: %s\n", qPrintable(k));
        for (const QString& k : r.Unknown)
            std::fprintf(stderr, "not a built-in key: %s\n", qPrintable(k));
        return r.Missing.isEmpty() && r.Unknown.isEmpty() ? 0 : 1;
    } catch (const EVelmaroError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

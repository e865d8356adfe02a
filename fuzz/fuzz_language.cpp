// libFuzzer target for the language-file reader: the input is read as a
// language file (any encoding the reader accepts) and laid over the built-in
// string table. Lines never hold a line break, a file can change texts but
// never add or remove a key, and the file written back as UTF-8 (as the
// language tools write files) gives the same lines and the same table.
#include "FuzzInput.h"
#include "TLanguageFile.h"
#include "TLocalizer.h"
#include "TextFile.h"
#include "VelmaroError.h"

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "language file fault: %s\n", what);
    std::abort();
}

bool SameKeys(const TLocalizer& a, const TLocalizer& b)
{
    const auto& x = a.LocalizeStrings();
    const auto& y = b.LocalizeStrings();
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (x[i].Key != y[i].Key) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const TLocalizer builtin;
    TFuzzInput in(data, size);
    if (!in.Ok()) return 0;
    TLanguageFile file;
    try {
        file = TLanguageFile::Load(QString::fromStdString(in.Path()));
    } catch (const EVelmaroError&) {
        Fail("a plain file was not read");
    }
    bool validUtf16 = true;
    for (const QString& line : file.Lines()) {
        if (line.contains(u'\r') || line.contains(u'\n')) Fail("a line holds a line break");
        validUtf16 = validUtf16 && line.isValidUtf16();
    }
    TLocalizer table;
    table.ApplyLanguageFile(file);
    if (!SameKeys(table, builtin)) Fail("the file changed the table's keys");

    // A lone UTF-16 surrogate has no UTF-8 form; such a file cannot be
    // written back as it was read.
    if (!validUtf16) return 0;
    const TLanguageFile again = TLanguageFile::FromBytes(EncodeUtf8BomCrLf(file.Lines()));
    if (again.Lines() != file.Lines()) Fail("written back as UTF-8, the file reads as other lines");
    TLocalizer table2;
    table2.ApplyLanguageFile(again);
    if (table2.LocalizeStrings() != table.LocalizeStrings()) Fail("written back as UTF-8, the file gives another table");
    return 0;
}

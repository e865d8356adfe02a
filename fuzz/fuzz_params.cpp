// libFuzzer target for the settings file: the input is written as params.ini
// and read the way the program starts (settings list, page limits, language),
// saved, and read once more. Reading never fails on a plain file, the page
// limits it sets stay usable, and a save keeps every line: the second read
// gives the same lines and language, and saving again writes the same bytes.
#include "TPageLimits.h"
#include "TVelmaroWorkValue.h"
#include "TempDir.h"
#include "VelmaroError.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "settings file fault: %s\n", what);
    std::abort();
}

std::string ReadAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TempDir dir;
    const std::string file = dir / "params.ini";
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    const QString folder = QString::fromStdString(dir.Path() + "/");

    TVelmaroWorkValue first;
    first.SetPath_INI(folder);
    try {
        first.Load_Option();
    } catch (const EVelmaroError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        Fail("a plain settings file was not read");
    }
    const TPageLimits limits = TPageLimits::Current();
    if (limits.MaxSide <= 0 || limits.MaxPixels <= 0 || limits.PageTimeoutSeconds < 0)
        Fail("the page limits read are not usable");
    first.Save_Option();
    const std::string saved = ReadAll(file);

    TVelmaroWorkValue second;
    second.SetPath_INI(folder);
    second.Load_Option();
    if (second.paramsINI().Lines() != first.paramsINI().Lines()) Fail("a save changed the settings' lines");
    if (second.CurLang() != first.CurLang()) Fail("a save changed the language");
    second.Save_Option();
    if (ReadAll(file) != saved) Fail("saving the same settings twice wrote different files");
    TPageLimits::SetCurrent(TPageLimits{});
    return 0;
}

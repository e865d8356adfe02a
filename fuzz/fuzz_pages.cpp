// libFuzzer target for the command line's page selections and the option
// parser around them: the input, cut at NUL bytes, is the argument list of
// `convert` (its first part selecting pages of an existing file, "doc.pdf:2-4")
// and, on its own, a page list. A selection is refused or gives pages counted
// from 1, never more of them than the parser allows: a short argument must
// not make the program hold millions of page numbers.
#include "TConvertOptions.h"
#include "TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "page selection fault: %s\n", what.c_str());
    std::abort();
}

void CheckPages(const std::vector<int>& pages, const std::string& text)
{
    if (pages.empty()) Fail("an accepted selection holds no page: " + text);
    if (pages.size() > std::size_t(MaxSelectedPages)) Fail("more pages than the limit: " + text);
    for (int p : pages)
        if (p < 1) Fail("a page below 1: " + text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TempDir dir;
    static const std::string doc = [] {
        std::ofstream(dir / "doc.pdf") << "%PDF-1.4\n";
        return dir / "doc.pdf";
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args;
    for (std::size_t start = 0; args.size() < 24;) {
        const std::size_t nul = std::min(text.find('\0', start), text.size());
        args.push_back(text.substr(start, nul - start));
        if (nul == text.size()) break;
        start = nul + 1;
    }

    std::vector<int> pages;
    if (ParsePageList(args[0], pages)) CheckPages(pages, args[0]);

    args[0] = doc + ":" + args[0];
    for (bool takesInputs : {true, false}) {
        TConvertOptions options;
        std::string error;
        if (!ParseConvertArgs(args, options, error, takesInputs)) {
            if (error.empty()) Fail("a refusal without a message");
            continue;
        }
        for (const TConvertInput& input : options.Inputs)
            if (!input.Pages.empty()) CheckPages(input.Pages, input.Path);
    }
    return 0;
}

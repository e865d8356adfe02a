#include "TOcrLanguages.h"

#include "VelmaroError.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

const char* const kSuffix = ".traineddata";

std::string Folder(const std::string& folder) { return folder.empty() ? TOcrLanguages::DefaultFolder() : folder; }

} // namespace

std::string TOcrLanguages::DefaultFolder()
{
    std::error_code ec;
    if (const char* prefix = std::getenv("TESSDATA_PREFIX"); prefix && *prefix) {
        // Tesseract 5 takes the variable as the tessdata folder itself;
        // older setups point at its parent.
        const fs::path p(prefix);
        if (fs::is_directory(p / "tessdata", ec) && !fs::exists(p / "eng.traineddata", ec)) return (p / "tessdata").string();
        return p.string();
    }
    for (const char* candidate :
         {"/usr/share/tesseract-ocr/5/tessdata", "/usr/share/tesseract-ocr/4.00/tessdata", "/usr/share/tessdata"}) {
        if (fs::is_directory(candidate, ec)) return candidate;
    }
    return {};
}

std::vector<std::string> TOcrLanguages::Installed(const std::string& folder)
{
    std::vector<std::string> codes;
    std::error_code ec;
    const std::string dir = Folder(folder);
    if (dir.empty()) return codes;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() != kSuffix || !it->is_regular_file(ec)) continue;
        const std::string code = p.stem().string();
        if (code != "osd") codes.push_back(code);
    }
    std::sort(codes.begin(), codes.end());
    return codes;
}

std::vector<std::string> TOcrLanguages::Split(const std::string& languages)
{
    std::vector<std::string> codes;
    std::size_t start = 0;
    while (start <= languages.size()) {
        std::size_t end = languages.find('+', start);
        if (end == std::string::npos) end = languages.size();
        const std::string code = languages.substr(start, end - start);
        // Codes are letters, digits and underscores (eng, chi_sim, frk); the
        // check keeps a path or an option out of the file name built below.
        const bool plain = !code.empty() && std::all_of(code.begin(), code.end(), [](unsigned char c) {
            return std::isalnum(c) || c == '_';
        });
        if (!plain) throw EVelmaroError("\"" + languages + "\" is not a list of text recognition languages such as eng+deu");
        codes.push_back(code);
        start = end + 1;
    }
    return codes;
}

void TOcrLanguages::Require(const std::string& languages, const std::string& folder)
{
    const std::string dir = Folder(folder);
    for (const std::string& code : Split(languages)) {
        std::error_code ec;
        if (dir.empty() || !fs::is_regular_file(fs::path(dir) / (code + kSuffix), ec)) {
            throw EVelmaroError("no text recognition data for the language \"" + code + "\"" +
                                (dir.empty() ? std::string() : " in " + dir) + "; install the package " +
                                DebianPackage(code));
        }
    }
}

std::string TOcrLanguages::DebianPackage(const std::string& code)
{
    std::string name = "tesseract-ocr-";
    for (unsigned char c : code) name += c == '_' ? '-' : char(std::tolower(c));
    return name;
}

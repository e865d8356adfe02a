#pragma once
// Helpers shared by the PDF tests: private folders, whole-file reads,
// running the independent readers, and Netpbm images they render to.
#include "TIEBitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "TempDir.h"

namespace pdftest {

namespace fs = std::filesystem;


inline std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteAll(const fs::path& p, const std::string& bytes)
{
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// Runs a shell command; returns its exit status and fills `output` with
// stdout and stderr.
inline int RunCommand(const std::string& command, std::string* output = nullptr)
{
    std::string text;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    const int rc = ::pclose(p);
    if (output) *output = text;
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

inline bool HaveTool(const std::string& tool) { return RunCommand("command -v " + tool + " >/dev/null") == 0; }

#define REQUIRE_TOOL(tool)                                                                                  \
    do {                                                                                                    \
        if (!pdftest::HaveTool(tool)) GTEST_SKIP() << tool " is not installed; this check needs it";       \
    } while (0)

inline std::string CorpusDir() { return VELMARO_CORPUS_DIR; }

#define REQUIRE_CORPUS()                                                                                    \
    do {                                                                                                    \
        if (!std::filesystem::exists(pdftest::CorpusDir() + "/README.md"))                                 \
            GTEST_SKIP() << "scan corpus not found at " << pdftest::CorpusDir() << "; skipping real-page check"; \
    } while (0)

// A binary PGM (P5) or PPM (P6) image of 8-bit samples.
struct Pnm {
    int width = 0, height = 0, channels = 0;
    std::vector<uint8_t> pixels;
    const uint8_t* At(int x, int y) const { return &pixels[(std::size_t(y) * width + x) * channels]; }
};

inline Pnm ReadPnm(const fs::path& p)
{
    Pnm img;
    const std::string data = ReadAll(p);
    std::size_t pos = 0;
    auto token = [&]() {
        while (pos < data.size()) {
            if (data[pos] == '#') {
                while (pos < data.size() && data[pos] != '\n') ++pos;
            } else if (std::isspace(uint8_t(data[pos]))) {
                ++pos;
            } else {
                break;
            }
        }
        std::size_t start = pos;
        while (pos < data.size() && !std::isspace(uint8_t(data[pos]))) ++pos;
        return data.substr(start, pos - start);
    };
    const std::string magic = token();
    if (magic != "P5" && magic != "P6") return img;
    img.channels = magic == "P5" ? 1 : 3;
    img.width = std::stoi(token());
    img.height = std::stoi(token());
    const int maxval = std::stoi(token());
    ++pos; // the single whitespace after maxval
    if (maxval != 255) return {};
    img.pixels.assign(data.begin() + std::ptrdiff_t(pos), data.end());
    img.pixels.resize(std::size_t(img.width) * img.height * img.channels);
    return img;
}

} // namespace pdftest

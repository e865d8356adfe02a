#pragma once
// Small helpers shared by the saving tests: a private temporary folder and
// the corpus location.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class TempDir {
public:
    TempDir()
    {
        char tmpl[] = "/tmp/velmaro-save-XXXXXX";
        FPath = mkdtemp(tmpl);
    }
    ~TempDir() { std::filesystem::remove_all(FPath); }
    std::string operator/(const std::string& name) const { return FPath + "/" + name; }
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

inline std::string Corpus(const std::string& rel) { return std::string(VELMARO_CORPUS_DIR) + "/" + rel; }

#define REQUIRE_CORPUS()                                      \
    if (!std::filesystem::exists(Corpus("README.md")))        \
    GTEST_SKIP() << "scan corpus not found at " VELMARO_CORPUS_DIR

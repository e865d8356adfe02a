#pragma once
// Small helpers shared by the saving tests: a private temporary folder and
// the corpus location.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include "TempDir.h"


inline std::string Corpus(const std::string& rel) { return std::string(VELMARO_CORPUS_DIR) + "/" + rel; }

#define REQUIRE_CORPUS()                                      \
    if (!std::filesystem::exists(Corpus("README.md")))        \
    GTEST_SKIP() << "scan corpus not found at " VELMARO_CORPUS_DIR

#pragma once
// The language data the recognition engine can use: Tesseract's
// "<code>.traineddata" files in one tessdata folder. Debian ships each
// language as the package tesseract-ocr-<code> (underscores become hyphens:
// chi_sim is tesseract-ocr-chi-sim).
#include <string>
#include <vector>

class TOcrLanguages {
public:
    // The folder holding the language data: $TESSDATA_PREFIX when set (with
    // or without its "tessdata" ending, as Tesseract itself accepts), else
    // the first of Debian's folders that exists. Empty when none is found.
    static std::string DefaultFolder();

    // The languages installed in folder (default: DefaultFolder()), sorted.
    // "osd" is left out: it finds the script and turn of a page but reads
    // no text. An unreadable or missing folder gives an empty list.
    static std::vector<std::string> Installed(const std::string& folder = {});

    // Splits "eng+deu" into its codes; throws EVelmaroError for an empty
    // list or a code with characters no language code has.
    static std::vector<std::string> Split(const std::string& languages);

    // Throws EVelmaroError unless every language of "eng+deu" has data in
    // folder; the message names the missing language and the Debian package
    // that brings it.
    static void Require(const std::string& languages, const std::string& folder = {});

    // "tesseract-ocr-" + code, lower case, underscores as hyphens.
    static std::string DebianPackage(const std::string& code);
};

#pragma once
// The command line of `velmaro-cli convert`: options with the defaults of a
// first start of the program, and the inputs with their page selections.
#include "SaveToPdf.h"

#include <cstdint>
#include <string>
#include <vector>

struct TConvertInput {
    std::string Path;
    std::vector<int> Pages; // counted from 1, in the order given; empty = every page
};

struct TConvertOptions {
    std::vector<TConvertInput> Inputs;
    TExportSettings Settings;
    TExportNaming Naming;
    int Rotate = 0; // counter-clockwise
    bool HasCrop = false;
    int CropX = 0, CropY = 0, CropWidth = 0, CropHeight = 0;
    int Brightness = 0;
    int Contrast = 0;
    // Page limits (convert only): 0 or -1 keep the program's defaults.
    int64_t MaxPixels = 0;   // --max-pixels
    int PageTimeout = -1;    // --page-timeout, seconds
    bool Help = false;
    // Text recognition: --ocr goes to Settings.OcrLanguages (checked for
    // installed data here); --ocr-list asks only for the installed
    // languages; --sidecar names a text file for the recognised text.
    bool OcrList = false;
    std::string Sidecar;
};

// Parses the arguments after "convert". On a usage error returns false with
// the message in `error`. An input "file:PAGES" selects pages ("doc.pdf:2-4",
// "fax.tif:1,3"), unless a file of the whole name exists: then the whole
// name is the file.
// With takesInputs false (the output part of `scan`), a plain argument is a
// usage error and no input is required.
bool ParseConvertArgs(const std::vector<std::string>& args, TConvertOptions& options, std::string& error,
                      bool takesInputs = true);

// Parses "1,3,5-7" (pages from 1); false when it is not such a list or when
// it selects more than MaxSelectedPages pages in all (a few bytes of ranges
// could otherwise ask for gigabytes of page numbers).
constexpr int MaxSelectedPages = 1000000;
bool ParsePageList(const std::string& text, std::vector<int>& pages);

std::string ConvertHelpText();
// The output options and page edits alone, as `scan --help` lists them.
std::string OutputHelpText();

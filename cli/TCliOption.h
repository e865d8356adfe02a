#pragma once
// The options of velmaro-cli, each spelled once: the parsers, the help texts
// and the error messages take an option's name from here.
#include <span>
#include <string>
#include <string_view>

enum class TOpt {
    // Output options and page edits (convert, and scan after its own).
    Help, OutputFolder, Name, Format, Color, Threshold, Compression, Paper, Dpi, Quality, OneFile, PerPage,
    DateTime, PageCount, PageWord, Rotate, Crop, Brightness, Contrast, Threads,
    // Text recognition (convert, and scan after its own).
    Ocr, OcrList, Sidecar,
    // Page clean-up and the black-and-white method (convert, and scan after its own).
    Deskew, Upright, Blank, BlackWhite,
    // Page limits: convert only.
    MaxPixels, PageTimeout,
    // What and how to scan: scan only.
    Device, Source, Resolution, Mode, Area, Option, Repeat, SetAfter,
};

enum class TOptScope { Output, Convert, Scan };

struct TCliOption {
    TOpt Id;
    const char* Name; // "--format"
    bool TakesValue;
    TOptScope Scope;
};

std::span<const TCliOption> CliOptions();
// The row of an option name as typed ("--format"); nullptr for none.
const TCliOption* FindCliOption(std::string_view name);
// An option's name, for messages and help: Opt(TOpt::Format) is "--format".
std::string Opt(TOpt id);

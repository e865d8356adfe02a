#pragma once
// The command line of `velmaro-cli scan`: the device and what to scan, then
// the output options of `convert` (parsed by the same code).
#include "TConvertOptions.h"
#include "TScanSettings.h"

#include <string>
#include <vector>

struct TScanOptions {
    std::string Device;
    TScanSettings Scan;
    int Repeat = 1;          // scans in a row into the same output
    // A device option set once page SetAfterPage has arrived (0: none).
    int SetAfterPage = 0;
    std::string SetAfterName, SetAfterValue;
    TConvertOptions Output;
    bool DpiGiven = false;   // --dpi given; else files carry the scan's resolution
    bool Help = false;
};

// Parses the arguments after "scan". On a usage error returns false with the
// message in `error`. Without --color the output keeps the scanned colour
// mode (--mode); without --dpi the files carry the resolution scanned at.
bool ParseScanArgs(const std::vector<std::string>& args, TScanOptions& options, std::string& error);

std::string ScanHelpText();
extern const char* const DevicesHelpText;

/*
 * Turns one page's clean-up report into message lines and writes them to standard error. Lines
 * only builds the text, so Report adds just the terminal handling on top of it.
 */
#include "TCleanupCliOutput.h"

#include <cstdio>
#include <iostream>

std::vector<std::string> TCleanupCliOutput::Lines(const std::string& page, const TCleanupReport& report)
{
    std::vector<std::string> lines;
    if (report.Blank)
        lines.push_back("velmaro-cli: " + page +
                        (report.LeftOut ? ": blank page, left out" : ": blank page, flagged and kept"));
    for (const std::string& message : report.Messages) lines.push_back("velmaro-cli: " + page + ": " + message);
    return lines;
}

void TCleanupCliOutput::Report(const std::string& page, const TCleanupReport& report) const
{
    const std::vector<std::string> lines = Lines(page, report);
    if (lines.empty()) return;
    // Carriage return and the erase-to-end-of-line sequence wipe the progress line first, so a
    // message does not run into it.
    if (FTty) std::fprintf(stderr, "\r\033[K");
    for (const std::string& line : lines) std::cerr << line << "\n";
}

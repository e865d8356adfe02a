#pragma once
// The command line's side of page clean-up: a line on standard error for
// every page judged blank and for every step that left a page alone. A file
// has no page list to mark a page in, so a flagged blank page is named there
// and kept in the output; a skipped one is named and left out.
#include "TCleanupSteps.h"

#include <string>
#include <vector>

class TCleanupCliOutput {
public:
    // tty: standard error shows a progress line, cleared before each line.
    explicit TCleanupCliOutput(bool tty) : FTty(tty) {}

    // The lines for one page; `page` names it ("scan.pdf page 3").
    static std::vector<std::string> Lines(const std::string& page, const TCleanupReport& report);
    // Writes them to standard error.
    void Report(const std::string& page, const TCleanupReport& report) const;

private:
    bool FTty;
};

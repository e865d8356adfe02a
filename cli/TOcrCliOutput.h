#pragma once
// The command line's side of text recognition: the installed languages for
// --ocr-list, every page's recognition message on standard error, and the
// recognised text gathered for --sidecar and written once the export is
// done (whole or not at all, as the other outputs).
#include "SaveToPdf.h"

#include <iosfwd>
#include <string>

class TOcrCliOutput {
public:
    explicit TOcrCliOutput(std::string sidecarPath) : FSidecar(std::move(sidecarPath)) {}

    // One language code a line; a line on standard error when there is none.
    static void ListLanguages(std::ostream& out);

    // Sets callbacks.PageRecognised to report and gather into this object,
    // which must outlive the export.
    void Attach(TExportCallbacks& callbacks);
    // Writes the sidecar file, when one was asked for. Throws EVelmaroError.
    void Finish() const;

private:
    std::string FSidecar;
    std::string FText;
    int FPages = 0;
};

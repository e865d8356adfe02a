#include "TOcrCliOutput.h"

#include "TOcrLanguages.h"
#include "TOcrPage.h"
#include "TStream.h"
#include "VelmaroFeatures.h"
#include "VelmaroError.h"

#include <iostream>

void TOcrCliOutput::ListLanguages(std::ostream& out)
{
    const std::vector<std::string> languages = TOcrLanguages::Installed();
    if (!VELMARO_WITH_OCR)
        std::cerr << "velmaro-cli: this program was built without text recognition\n";
    else if (languages.empty())
        std::cerr << "velmaro-cli: no recognition languages installed (" << TOcrLanguages::DebianPackage("eng")
                  << " brings English)\n";
    for (const std::string& code : languages) out << code << "\n";
}

void TOcrCliOutput::Attach(TExportCallbacks& callbacks)
{
    callbacks.PageRecognised = [this](const TOcrPage& page) {
        if (!page.Message.empty()) std::cerr << "velmaro-cli: " << page.Message << "\n";
        if (FSidecar.empty()) return;
        // Pages apart by a form feed, as pdftotext and tesseract do (pages
        // left out as blank are not read, so count the pages that come).
        if (FPages++ > 0) FText += '\f';
        FText += page.Text();
    };
}

void TOcrCliOutput::Finish() const
{
    if (FSidecar.empty()) return;
    TAtomicFile file(FSidecar);
    if (!file.Stream().WriteString(FText)) throw EVelmaroError("the text could not be written whole", FSidecar);
    file.Commit();
}

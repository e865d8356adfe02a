#pragma once
// An indirect object whose text was composed elsewhere (the text layer's
// font, say): Write puts the given text out as it stands, between the
// "obj" line and "endobj" that the document adds.
#include "TIEPDFObject.h"

#include <string>

class TIEPDFRawObject : public TIEPDFObject {
public:
    explicit TIEPDFRawObject(std::string text) : FText(std::move(text)) {}
    void Write(TStream& stream) override;
    void SetText(std::string text) { FText = std::move(text); }

private:
    std::string FText;
};

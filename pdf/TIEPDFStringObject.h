#pragma once
// A literal string "(...)" of 8-bit bytes. Text meant for people is converted
// with PDFTextString before it is stored.
#include "TIEPDFObject.h"

#include <string>

class TIEPDFStringObject : public TIEPDFObject {
public:
    explicit TIEPDFStringObject(std::string value) : Value(std::move(value)) {}
    void Write(TStream& stream) override;

    std::string Value;
};

#pragma once
// A name; Value holds it without the leading slash.
#include "TIEPDFObject.h"

#include <string>

class TIEPDFNameObject : public TIEPDFObject {
public:
    explicit TIEPDFNameObject(std::string value) : Value(std::move(value)) {}
    void Write(TStream& stream) override;

    std::string Value;
};

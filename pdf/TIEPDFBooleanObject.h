#pragma once
// "true" or "false".
#include "TIEPDFObject.h"

class TIEPDFBooleanObject : public TIEPDFObject {
public:
    explicit TIEPDFBooleanObject(bool value) : Value(value) {}
    void Write(TStream& stream) override;

    bool Value;
};

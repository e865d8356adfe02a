#pragma once
// A decimal integer.
#include "TIEPDFObject.h"

class TIEPDFIntegerObject : public TIEPDFObject {
public:
    explicit TIEPDFIntegerObject(int64_t value) : Value(value) {}
    void Write(TStream& stream) override;

    int64_t Value; // 64 bits so stream lengths above 2 GiB stay exact
};

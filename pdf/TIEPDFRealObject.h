#pragma once
// A real: whole values as integers, others with two decimals.
#include "TIEPDFObject.h"

class TIEPDFRealObject : public TIEPDFObject {
public:
    explicit TIEPDFRealObject(double value) : Value(value) {}
    void Write(TStream& stream) override;

    double Value;
};

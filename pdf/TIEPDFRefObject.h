#pragma once
// An indirect reference, "12 0 R".
#include "TIEPDFObject.h"

class TIEPDFRefObject : public TIEPDFObject {
public:
    TIEPDFRefObject(int32_t objNumber, int32_t genNumber) : ObjectNumber(objNumber), GenerationNumber(genNumber) {}
    void Write(TStream& stream) override;

    int32_t ObjectNumber;
    int32_t GenerationNumber;
};

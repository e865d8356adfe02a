#pragma once
// PDF RunLengthDecode data (PDFRunLength.h) as a strip encoder
// (TStripEncoder.h). Runs and literals cross row ends, so the rows are
// gathered and coded as one string by Finish; the image is small next to the
// page it comes from (the PDF builder offers this only for 1-bit pages).
// Not a TIFF compression.
#include "TStripEncoder.h"

#include <vector>

class TRunLengthStripEncoder : public TStripEncoder {
public:
    TRunLengthStripEncoder(std::size_t rowBytes, int rows, TStream& stream, bool* abort);
    void WriteRow(const uint8_t* row) override;
    void Finish() override;

private:
    std::size_t FRowBytes;
    TStream& FStream;
    bool* FAbort;
    std::vector<uint8_t> FData;
};

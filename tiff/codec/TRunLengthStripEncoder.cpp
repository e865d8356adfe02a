#include "TRunLengthStripEncoder.h"

#include "PDFRunLength.h"
#include "TStream.h"

TRunLengthStripEncoder::TRunLengthStripEncoder(std::size_t rowBytes, int rows, TStream& stream, bool* abort)
    : FRowBytes(rowBytes), FStream(stream), FAbort(abort)
{
    FData.reserve(rowBytes * std::size_t(rows > 0 ? rows : 0));
}

void TRunLengthStripEncoder::WriteRow(const uint8_t* row) { FData.insert(FData.end(), row, row + FRowBytes); }

void TRunLengthStripEncoder::Finish()
{
    const std::vector<uint8_t> coded = PDFRunLengthEncode(FData.data(), FData.size());
    if (FStream.Write(coded.data(), coded.size()) != coded.size() && FAbort) *FAbort = true;
    FData.clear();
}

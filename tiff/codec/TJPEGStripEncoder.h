#pragma once
// libjpeg as a strip encoder (TStripEncoder.h): one complete JPEG file of
// `width` x `height` pixels, fed a row at a time. Rows are 3 bytes a pixel
// in the page bitmap's blue, green, red order (JPEGInputRow makes them from
// any page); four-component colour spaces are converted here. A short write
// sets *abort and the rest of the output is dropped; libjpeg's own errors
// (a size it cannot code, too few rows at Finish) throw EVelmaroError, after
// which the encoder takes no more rows.
#include "JPEGEncoder.h"
#include "TStripEncoder.h"

#include <memory>

class TJPEGStripEncoder : public TStripEncoder {
public:
    TJPEGStripEncoder(const TJPEGEncodeParams& params, int width, int height, TStream& stream, bool* abort);
    ~TJPEGStripEncoder() override;
    TJPEGStripEncoder(const TJPEGStripEncoder&) = delete;
    TJPEGStripEncoder& operator=(const TJPEGStripEncoder&) = delete;

    void WriteRow(const uint8_t* row) override;
    void Finish() override;

private:
    struct TLibrary; // libjpeg's structures, at a fixed address for its callbacks
    [[noreturn]] void Fail();
    std::unique_ptr<TLibrary> F;
};

#pragma once
// A stream: its dictionary, LF "stream" LF, the data, LF "endstream".
//
// The data lives in memory (AddContent) until FlushToCache moves it to a
// temporary file; Write then copies it from there. Write first sets the
// dictionary's "Length" to the data length, so callers never fill it in.
#include "TIEPDFDictionaryObject.h"
#include "TIEPDFObject.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class TIEPDFStreamCache;

class TIEPDFStreamObject : public TIEPDFObject {
public:
    // An empty stream whose dictionary holds "Length" 0.
    TIEPDFStreamObject();
    // A stream holding a copy of the bytes (CreateCopy).
    TIEPDFStreamObject(const void* copydata, std::size_t copylength);
    ~TIEPDFStreamObject() override;

    void Write(TStream& stream) override;

    void AddContent(const void* data, std::size_t datalen);
    void AddContent(std::string_view text) { AddContent(text.data(), text.size()); }

    // Moves the data into a temporary file of its own, or into `cache`
    // shared with other streams, and frees the memory. At most once per
    // stream; throws EVelmaroError when the file cannot take the data.
    void FlushToCache();
    void FlushToCache(const std::shared_ptr<TIEPDFStreamCache>& cache);

    bool IsCached() const { return FCache != nullptr; }
    uint64_t DataLength() const { return FCacheLength + FData.size(); }
    std::vector<uint8_t>& Data() { return FData; }
    TIEPDFDictionaryObject& Dict() { return FDict; }

private:
    std::vector<uint8_t> FData;   // databuf
    TIEPDFDictionaryObject FDict; // dict
    std::shared_ptr<TIEPDFStreamCache> FCache;
    uint64_t FCacheOffset = 0;
    uint64_t FCacheLength = 0;
};

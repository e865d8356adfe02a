#pragma once
// A temporary file that holds the data of PDF streams moved out of memory.
//
// One cache serves any number of streams (the builder shares one among all
// its images), so a document of thousands of pages needs one file
// descriptor, not one per page. The file is created exclusively and removed
// from its folder at once (TTempFileStream): it vanishes when the cache is
// destroyed, also after an error or a crash.
#include "TStream.h"

#include <cstddef>
#include <cstdint>

class TIEPDFStreamCache {
public:
    TIEPDFStreamCache() = default;
    TIEPDFStreamCache(const TIEPDFStreamCache&) = delete;
    TIEPDFStreamCache& operator=(const TIEPDFStreamCache&) = delete;

    // Appends the bytes, hands them to the file at once and returns their
    // offset in the cache; throws EVelmaroError when the file refuses them.
    uint64_t Append(const uint8_t* data, std::size_t length);
    // Copies `length` bytes from `offset` to `out`, in chunks of at most
    // 196,607 bytes; throws EVelmaroError on a short read or write.
    void CopyTo(uint64_t offset, uint64_t length, TStream& out);
    uint64_t Size() const { return FFile.Size(); }

private:
    TTempFileStream FFile;
};

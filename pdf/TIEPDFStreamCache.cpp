#include "TIEPDFStreamCache.h"

#include "PDFFormat.h"
#include "VelmaroError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

uint64_t TIEPDFStreamCache::Append(const uint8_t* data, std::size_t length)
{
    const uint64_t offset = FFile.Size();
    FFile.Seek(offset);
    // Flushed at once: the data is to leave memory now, and a full disk is
    // reported for the page being added, not later at the save.
    if ((length != 0 && FFile.Write(data, length) != length) || !FFile.Flush())
        throw EVelmaroError(std::string("cannot write the temporary file: ") +
                                std::strerror(FFile.WriteError() ? FFile.WriteError() : EIO),
                            FFile.Path());
    return offset;
}

void TIEPDFStreamCache::CopyTo(uint64_t offset, uint64_t length, TStream& out)
{
    constexpr std::size_t kChunk = 196'607;
    std::vector<uint8_t> buf(std::size_t(std::min<uint64_t>(length, kChunk)));
    FFile.Seek(offset);
    while (length > 0) {
        const std::size_t n = std::size_t(std::min<uint64_t>(length, kChunk));
        if (FFile.Read(buf.data(), n) != n) throw EVelmaroError("cannot read the temporary file", FFile.Path());
        PDFWrite(out, buf.data(), n);
        length -= n;
    }
}

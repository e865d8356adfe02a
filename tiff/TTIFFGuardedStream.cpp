#include "TTIFFGuardedStream.h"

std::size_t TTIFFGuardedStream::Write(const void* data, std::size_t count)
{
    if (count == 0) return 0;
    if (FInner.Position() + count > kLimit) {
        FTooLarge = true;
        return 0;
    }
    const std::size_t n = FInner.Write(data, count);
    if (n != count) FFailed = true;
    return n;
}

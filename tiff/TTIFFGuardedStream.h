#pragma once
// Wraps the caller's stream for the duration of one TIFF page so the writer
// can tell afterwards why bytes went missing:
//  - Failed(): the medium refused bytes (short write);
//  - TooLarge(): a write would have reached past 4 GiB, which classic TIFF's
//    32-bit offsets cannot address. Such a write is refused whole (returns 0),
//    so the encoders see an ordinary short write and stop.
// Nothing here throws: the encoders run partly inside C libraries.
#include "TStream.h"

class TTIFFGuardedStream : public TStream {
public:
    static constexpr uint64_t kLimit = uint64_t(1) << 32;

    explicit TTIFFGuardedStream(TStream& inner) : FInner(inner) {}

    std::size_t Write(const void* data, std::size_t count) override;
    std::size_t Read(void* data, std::size_t count) override { return FInner.Read(data, count); }
    void Seek(uint64_t position) override { FInner.Seek(position); }
    uint64_t Position() const override { return FInner.Position(); }
    uint64_t Size() const override { return FInner.Size(); }

    bool Failed() const { return FFailed; }
    bool TooLarge() const { return FTooLarge; }

private:
    TStream& FInner;
    bool FFailed = false;
    bool FTooLarge = false;
};

#include "LZWEncoder.h"

#include <cstring>

#include "TStream.h"

namespace {

constexpr int kHashSize = 5003;
// 8 minus the doublings that take 5003 to 65536 or more.
constexpr int kHashShift = 4;
constexpr int kClear = 256;
constexpr int kEOI = 257;
constexpr int kFirstFree = 258;
constexpr int kMaxFree = 4094; // table full: a miss here emits Clear
constexpr int kOutBlock = 254;

} // namespace

struct TLZWState {
    // Key and code side by side, so a probe touches one cache line.
    struct TSlot {
        int32_t key; // c * 4096 + prefix; -1 = empty
        uint16_t code;
    };
    TSlot table[kHashSize];
    int prefix = 0;
    bool hasPrefix = false;
    int freeCode = kFirstFree;
    int width = 9;
    int maxCode = 511;
    bool clearFlag = false;
    uint32_t acc = 0; // pending bits in the low `accBits` bits
    int accBits = 0;
    int outCount = 0;
    uint8_t out[kOutBlock];

    void ClearTable()
    {
        for (TSlot& s : table)
            s.key = -1;
    }

    void FlushOut(TStream& stream, bool* abort)
    {
        if (outCount > 0 && stream.Write(out, std::size_t(outCount)) != std::size_t(outCount) && abort)
            *abort = true;
        outCount = 0;
    }

    void Emit(int code, TStream& stream, bool* abort)
    {
        acc = (acc << width) | uint32_t(code);
        accBits += width;
        while (accBits >= 8) {
            accBits -= 8;
            out[outCount++] = uint8_t(acc >> accBits);
            if (outCount == kOutBlock)
                FlushOut(stream, abort);
        }
        if (freeCode >= maxCode || clearFlag) {
            if (clearFlag) {
                width = 9;
                maxCode = 511;
                clearFlag = false;
            } else {
                ++width;
                maxCode = width == 12 ? 4095 : (1 << width) - 1;
            }
        }
    }
};

void TLZWStateDeleter::operator()(TLZWState* s) const
{
    delete s;
}

void LZWEncode(const uint8_t* data, std::size_t length, TStream& stream, TLZWStatePtr& state, bool* abort)
{
    if (!state) {
        state.reset(new TLZWState);
        state->ClearTable();
        state->Emit(kClear, stream, abort);
    }
    TLZWState& s = *state;
    if (!data) {
        if (s.hasPrefix)
            s.Emit(s.prefix, stream, abort);
        s.Emit(kEOI, stream, abort);
        if (s.accBits > 0) {
            s.out[s.outCount++] = uint8_t(s.acc << (8 - s.accBits));
            s.accBits = 0;
        }
        s.FlushOut(stream, abort);
        state.reset();
        return;
    }
    std::size_t i = 0;
    if (!s.hasPrefix) {
        if (length == 0)
            return;
        s.prefix = data[0];
        s.hasPrefix = true;
        i = 1;
    }
    int prefix = s.prefix;
    TLZWState::TSlot* const table = s.table;
    for (; i < length; ++i) {
        const int c = data[i];
        const int32_t key = (int32_t(c) << 12) + prefix;
        int slot = (c << kHashShift) ^ prefix;
        if (table[slot].key == key) {
            prefix = table[slot].code;
            continue;
        }
        if (table[slot].key >= 0) {
            // Secondary probing. A stored key of 0 ends the probe like an
            // empty slot and is overwritten on a miss.
            const int step = slot == 0 ? 1 : kHashSize - slot;
            bool found = false;
            do {
                slot -= step;
                if (slot < 0)
                    slot += kHashSize;
                if (table[slot].key == key) {
                    found = true;
                    break;
                }
            } while (table[slot].key > 0);
            if (found) {
                prefix = table[slot].code;
                continue;
            }
        }
        s.Emit(prefix, stream, abort);
        prefix = c;
        if (s.freeCode >= kMaxFree) {
            // The flag is up while Clear goes out, so Clear keeps the old
            // width and the codes after it are 9 bits wide again.
            s.clearFlag = true;
            s.Emit(kClear, stream, abort);
            s.freeCode = kFirstFree;
            s.ClearTable();
        } else {
            table[slot].key = key;
            table[slot].code = uint16_t(s.freeCode++);
        }
    }
    s.prefix = prefix;
}

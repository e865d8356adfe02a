#include "LZWEncoder.h"

#include <bit>
#include <cstring>
#include <memory>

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
constexpr uint32_t kKeyMask = 0xFFFFF;
constexpr uint32_t kEmpty = 0xFFFFFFFF;
// Run strings kept per byte value (longer ones are followed through the hash).
constexpr int kRunMax = 4096;

} // namespace

struct TLZWState {
    // One 32-bit word per slot: the key c * 4096 + prefix in the low 20 bits,
    // its code in the high 12; all ones = empty (-1). No real entry is all
    // ones, as no prefix code reaches 4095. The table (20 KB) stays in the
    // first-level cache and one load gives key and code.
    uint32_t table[kHashSize];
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

    // Runs of one byte value. Scanned pages are mostly long runs of one byte
    // (and so are the differences of flat colour areas), and following them
    // through the hash one byte at a time is what LZW spends its time on.
    // Between two Clears a key other than 0 that was stored is always found
    // again (slots on its probe path hold positive keys, which are never
    // overwritten) and a key never stored is never found, so the codes of the
    // strings c, cc, ccc, ... can be kept per byte value and a run of input
    // bytes can skip the lookups that are sure to hit. The string of two zero
    // bytes is the exception: its key is 0, whose slot a later miss may
    // overwrite. That step is always looked up in the hash, and the zero run
    // strings kept are those grown from the code it returned (zeroRoot).
    int runTop[256];         // longest run string of each byte value in the table (1 to kRunMax - 1)
    // runCode[k * 256 + c]: code of c repeated k times. Short runs of many
    // byte values share the first pages, so little of it is ever touched.
    uint16_t* runCode;
    int pureLen = 0;         // the prefix is runByte repeated pureLen times (0: it is not a run)
    int runByte = 0;
    int zeroRoot = -1;       // code of the two zero bytes that runCode[k * 256 + 0] grew from
    std::unique_ptr<uint16_t[]> runStore;

    TLZWState() : runStore(new uint16_t[256 * kRunMax]) // not initialised: runTop says what is valid
    {
        runCode = runStore.get();
        ResetRuns();
    }

    void ResetRuns()
    {
        for (int& t : runTop)
            t = 1;
        zeroRoot = -1;
    }

    void ClearTable()
    {
        std::memset(table, 0xFF, sizeof table);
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

    // Looks the key up; on a hit returns true with the code. On a miss
    // returns false with the slot where the key is to be stored.
    bool Lookup(int c, int pfx, int& slotOut, int& codeOut) const
    {
        const uint32_t key = (uint32_t(c) << 12) + uint32_t(pfx);
        int slot = (c << kHashShift) ^ pfx;
        uint32_t e = table[slot];
        if ((e & kKeyMask) == key) {
            codeOut = int(e >> 20);
            return true;
        }
        if (e != kEmpty) {
            // Secondary probing. A stored key of 0 ends the probe like an
            // empty slot and is overwritten on a miss.
            const int step = slot == 0 ? 1 : kHashSize - slot;
            do {
                slot -= step;
                if (slot < 0)
                    slot += kHashSize;
                e = table[slot];
                if ((e & kKeyMask) == key) {
                    codeOut = int(e >> 20);
                    return true;
                }
            } while (e != kEmpty && (e & kKeyMask) != 0);
        }
        slotOut = slot;
        return false;
    }

    // The miss of byte c after the current prefix: emit the prefix, start a
    // new prefix with c, and store the new string (or clear a full table).
    void Miss(int c, int slot, TStream& stream, bool* abort)
    {
        const uint32_t key = (uint32_t(c) << 12) + uint32_t(prefix);
        const bool extendsRun = pureLen > 0 && c == runByte;
        const int oldPure = pureLen;
        Emit(prefix, stream, abort);
        prefix = c;
        pureLen = 1;
        runByte = c;
        if (freeCode >= kMaxFree) {
            // The flag is up while Clear goes out, so Clear keeps the old
            // width and the codes after it are 9 bits wide again.
            clearFlag = true;
            Emit(kClear, stream, abort);
            freeCode = kFirstFree;
            ClearTable();
            ResetRuns();
            return;
        }
        table[slot] = key | (uint32_t(freeCode) << 20);
        if (extendsRun) {
            if (c == 0 && oldPure == 1) {
                // A new string of two zero bytes: zero runs grow from it now.
                zeroRoot = freeCode;
                runCode[2 * 256] = uint16_t(freeCode);
                runTop[0] = 2;
            } else if (oldPure + 1 < kRunMax && runTop[c] == oldPure) {
                runCode[(oldPure + 1) * 256 + c] = uint16_t(freeCode);
                runTop[c] = oldPure + 1;
            }
        }
        ++freeCode;
    }
};

void TLZWStateDeleter::operator()(TLZWState* s) const
{
    delete s;
}

namespace {

// Number of bytes equal to c from p on, at most n.
inline std::size_t CountRun(const uint8_t* p, std::size_t n, uint8_t c)
{
    const uint64_t pattern = uint64_t(c) * 0x0101010101010101ull;
    std::size_t r = 0;
    while (r + 8 <= n) {
        uint64_t w;
        std::memcpy(&w, p + r, 8);
        const uint64_t diff = w ^ pattern;
        if (diff) {
            if constexpr (std::endian::native == std::endian::little)
                return r + std::size_t(__builtin_ctzll(diff) >> 3);
            else
                return r + std::size_t(__builtin_clzll(diff) >> 3);
        }
        r += 8;
    }
    while (r < n && p[r] == c)
        ++r;
    return r;
}

// One step along a run: the prefix is c repeated pureLen times and data[i]
// is c. Returns the position after the bytes consumed.
std::size_t RunStep(TLZWState& s, const uint8_t* data, std::size_t length, std::size_t i, TStream& stream,
                    bool* abort)
{
    const int c = data[i];
    const int k = s.pureLen;
    if (c == 0 && k == 1) {
        // Two zero bytes (key 0): ask the hash.
        int slot = 0, code = 0;
        if (s.Lookup(0, 0, slot, code)) {
            if (code != s.zeroRoot) {
                s.zeroRoot = code;
                s.runCode[2 * 256] = uint16_t(code);
                s.runTop[0] = 2;
            }
            s.prefix = code;
            s.pureLen = 2;
        } else {
            s.Miss(0, slot, stream, abort);
        }
        return i + 1;
    }
    // The input goes on with m more c: every string up to the longest stored
    // run is a hit.
    const int top = s.runTop[c];
    const std::size_t m = CountRun(data + i, length - i, uint8_t(c));
    if (std::size_t(top - k) >= m) {
        const int to = k + int(m);
        if (to > 1)
            s.prefix = s.runCode[to * 256 + c];
        s.pureLen = to;
        return i + m;
    }
    if (top > k) {
        s.prefix = s.runCode[top * 256 + c];
        s.pureLen = top;
        i += std::size_t(top - k);
    }
    // The next c makes a run string not stored yet: a sure miss, but the
    // slot for storing it comes from the probe.
    int slot = 0, code = 0;
    if (s.Lookup(c, s.prefix, slot, code)) {
        // Only reachable if the run bookkeeping were wrong; follow the table,
        // which is the authority.
        s.prefix = code;
        s.pureLen = 0;
        return i + 1;
    }
    s.Miss(c, slot, stream, abort);
    return i + 1;
}

} // namespace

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
        s.pureLen = 1;
        s.runByte = data[0];
        s.hasPrefix = true;
        i = 1;
    }
    // The prefix lives in a register along the hits; the state is updated
    // only around misses and runs.
    int prefix = s.prefix;
    int pureLen = s.pureLen;
    const uint32_t* const table = s.table;
    while (i < length) {
        const int c = data[i];
        if (pureLen > 0 && c == s.runByte) {
            s.prefix = prefix;
            s.pureLen = pureLen;
            i = RunStep(s, data, length, i, stream, abort);
            prefix = s.prefix;
            pureLen = s.pureLen;
            continue;
        }
        const uint32_t key = (uint32_t(c) << 12) + uint32_t(prefix);
        const uint32_t e = table[(c << kHashShift) ^ prefix];
        if ((e & kKeyMask) == key) {
            prefix = int(e >> 20);
            pureLen = 0;
            ++i;
            continue;
        }
        int slot = 0, code = 0;
        if (s.Lookup(c, prefix, slot, code)) {
            prefix = code;
            pureLen = 0;
        } else {
            s.prefix = prefix;
            s.pureLen = pureLen;
            s.Miss(c, slot, stream, abort);
            prefix = s.prefix;
            pureLen = s.pureLen;
        }
        ++i;
    }
    s.prefix = prefix;
    s.pureLen = pureLen;
}

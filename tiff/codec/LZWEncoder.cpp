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
// Longest run string kept per byte value; no string reaches 4096 bytes.
constexpr int kRunMax = 4096;
constexpr std::size_t kDictSize = std::size_t(4096) * 256;
constexpr std::size_t kRunSize = std::size_t(kRunMax) * 256;

// Slot states of the hash. Only where keys land matters (see TLZWState), so
// a slot holds no key, just what kind of key is in it.
constexpr uint8_t kSlotEmpty = 0;
constexpr uint8_t kSlotKey = 1;     // a key other than 0
constexpr uint8_t kSlotZeroKey = 2; // key 0: the string of two zero bytes

// The direct table (emptied again before it is put back) and the run codes
// of a finished strip are kept for the thread's next strip, so the strips of
// a page do not each allocate and zero 4 MB.
thread_local std::unique_ptr<uint16_t[]> tSpareTables;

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

} // namespace

// The dictionary is the 5003-slot hash with its probing rule, but it is
// looked up through a direct table instead. The two agree because of how the
// hash behaves between two Clears: a key other than 0, once stored, is found
// again by every later lookup (the slots on its probe path stay occupied, and
// a key other than 0 is never overwritten), and a key never stored is never
// found. Key 0 (byte 0 after prefix 0) is the exception: further probing
// treats its slot as empty, so a later miss may overwrite it, and from then
// on it is a miss again. So the direct table holds every key while it is in
// the hash, and the hash itself only has to say, on each miss, which slot the
// new key takes, and so whether that is the slot of key 0.
struct TLZWState {
    // dict[(c << 12) + prefix]: code of the string prefix + c, 0 = not in the
    // table (no string has a code below 258).
    uint16_t* dict;
    // dict index of the key stored with each code since the last Clear, to
    // empty the direct table again in as many stores.
    uint32_t keyOf[4096];
    uint8_t slots[kHashSize];
    int zeroSlot = -1; // slot holding key 0, -1 while key 0 is not stored

    // Runs of one byte value. Scanned pages are mostly long runs of one byte
    // (and so are the differences of flat colour areas); the codes of the
    // strings c, cc, ccc, ... are kept per byte value, so a run of input
    // bytes takes one step per string instead of one lookup per byte.
    // runCode[k * 256 + c]: code of c repeated k times, known for k up to
    // runTop[c] (a longer one may be in the table too; it is learned when
    // met). Short runs of many byte values share the first pages, so little
    // of it is ever touched.
    int runTop[256];
    uint16_t* runCode;
    std::unique_ptr<uint16_t[]> tables; // dict, then runCode

    // Where the current call writes to.
    TStream* stream = nullptr;
    bool* abort = nullptr;

    uint32_t prefix = 0;
    bool hasPrefix = false;
    int freeCode = kFirstFree;
    int width = 9;
    int maxCode = 511;
    uint64_t acc = 0; // pending bits in the low `accBits` bits (below 8 between codes)
    int accBits = 0;
    int outCount = 0;
    uint8_t out[kOutBlock + 8];

    TLZWState()
    {
        if (tSpareTables)
            tables = std::move(tSpareTables);
        else
            tables.reset(new uint16_t[kDictSize + kRunSize]()); // the run codes need no zeros: runTop says what is valid
        dict = tables.get();
        runCode = dict + kDictSize;
        std::memset(slots, kSlotEmpty, sizeof slots);
        ResetRuns();
    }

    void ResetRuns()
    {
        for (int& t : runTop)
            t = 1;
    }

    ~TLZWState()
    {
        EmptyDict();
        if (!tSpareTables)
            tSpareTables = std::move(tables);
    }

    void EmptyDict()
    {
        for (int code = kFirstFree; code < freeCode; ++code)
            dict[keyOf[code]] = 0;
    }

    void FlushOut()
    {
        if (outCount > 0 && stream->Write(out, std::size_t(outCount)) != std::size_t(outCount) && abort)
            *abort = true;
        outCount = 0;
    }

    // Appends a code at the current width.
    [[gnu::always_inline]] void Emit(uint32_t code)
    {
        // The pending bits (fewer than 8 before, at most 19 after the code)
        // are stored as a whole big-endian word at the first incomplete byte
        // every time, and the count moves on by the bytes completed: no
        // branch on how many that is. The incomplete byte is stored again by
        // the next code.
        acc = (acc << width) | code;
        accBits += width;
        uint32_t word = uint32_t(acc << (32 - accBits));
        if constexpr (std::endian::native == std::endian::little)
            word = __builtin_bswap32(word);
        std::memcpy(out + outCount, &word, 4);
        outCount += accBits >> 3;
        accBits &= 7;
        if (outCount >= kOutBlock) [[unlikely]]
            NextBlock();
    }

    [[gnu::noinline]] void NextBlock()
    {
        const int over = outCount - kOutBlock;
        outCount = kOutBlock;
        FlushOut();
        std::memcpy(out, out + kOutBlock, 4);
        outCount = over;
    }

    // After a code, the width grows once the next free code needs more bits.
    void Grow()
    {
        if (freeCode >= maxCode) [[unlikely]] {
            ++width;
            maxCode = width == 12 ? 4095 : (1 << width) - 1;
        }
    }

    // The last incomplete byte, padded with 0 bits.
    void FlushBits()
    {
        if (accBits > 0) {
            out[outCount++] = uint8_t(acc << (8 - accBits));
            accBits = 0;
            if (outCount == kOutBlock)
                FlushOut();
        }
    }

    // The slot the hash stores a new key in: the first slot if empty, else
    // the first further slot that is empty or holds key 0. The key is known
    // to be missing, so no key is compared on the way.
    [[gnu::always_inline]] int FreeSlot(uint32_t c, uint32_t pfx) const
    {
        const int first = int((c << kHashShift) ^ pfx);
        const int step = first == 0 ? 1 : kHashSize - first;
        auto next = [step](int slot) {
            slot -= step;
            return slot + ((slot >> 31) & kHashSize);
        };
        // The first further slots are looked at together and the answer
        // picked without branches: where the probe ends is no pattern a
        // branch predictor could learn.
        const int s1 = next(first), s2 = next(s1), s3 = next(s2), s4 = next(s3), s5 = next(s4);
        int slot = slots[s5] != kSlotKey ? s5 : -1;
        slot = slots[s4] != kSlotKey ? s4 : slot;
        slot = slots[s3] != kSlotKey ? s3 : slot;
        slot = slots[s2] != kSlotKey ? s2 : slot;
        slot = slots[s1] != kSlotKey ? s1 : slot;
        slot = slots[first] == kSlotEmpty ? first : slot;
        if (slot < 0) [[unlikely]] {
            slot = s5;
            do
                slot = next(slot);
            while (slots[slot] == kSlotKey);
        }
        return slot;
    }

    // The miss of byte c after the current prefix: emit the prefix, start a
    // new prefix with c, and store the new string (or clear a full table).
    [[gnu::always_inline]] void Miss(uint32_t c)
    {
        Emit(prefix);
        Grow();
        const uint32_t index = (c << 12) + prefix;
        const uint32_t pfx = prefix;
        prefix = c;
        if (freeCode >= kMaxFree) [[unlikely]] {
            Clear();
            return;
        }
        const int slot = FreeSlot(c, pfx);
        if (index == 0) {
            slots[slot] = kSlotZeroKey;
            zeroSlot = slot;
        } else {
            if (slot == zeroSlot) [[unlikely]] {
                // Key 0 is overwritten: two zero bytes are a miss again.
                dict[0] = 0;
                zeroSlot = -1;
                runTop[0] = 1; // the zero runs grew from it
            }
            slots[slot] = kSlotKey;
        }
        dict[index] = uint16_t(freeCode);
        keyOf[freeCode] = index;
        ++freeCode;
    }

    // The table is full: Clear goes out at the old width, the codes after it
    // are 9 bits wide again.
    [[gnu::noinline]] void Clear()
    {
        Emit(kClear);
        width = 9;
        maxCode = 511;
        EmptyDict();
        freeCode = kFirstFree;
        std::memset(slots, kSlotEmpty, sizeof slots);
        zeroSlot = -1;
        ResetRuns();
    }

    // The prefix is the single byte c and the next m bytes are c too: follows
    // them string by string.
    void FollowRun(uint32_t c, std::size_t m)
    {
        int k = 1; // the prefix is c repeated k times
        while (m > 0) {
            const int top = runTop[c];
            if (std::size_t(top - k) >= m) {
                // Every string up to c repeated k + m times is known.
                k += int(m);
                prefix = runCode[std::size_t(k) * 256 + c];
                return;
            }
            if (top > k) {
                m -= std::size_t(top - k);
                k = top;
                prefix = runCode[std::size_t(k) * 256 + c];
            }
            // One more c: ask the table.
            --m;
            const uint32_t code = dict[(c << 12) + prefix];
            if (code != 0) {
                // Stored outside a run: learn it.
                ++k;
                prefix = code;
                if (k < kRunMax) {
                    runCode[std::size_t(k) * 256 + c] = uint16_t(code);
                    runTop[c] = k;
                }
                continue;
            }
            Miss(c);
            // The new string is c repeated k + 1 times, unless the table was
            // cleared or that store took the slot of key 0 (runTop[0] reset).
            if (freeCode > kFirstFree && runTop[c] == k && k + 1 < kRunMax) {
                runCode[std::size_t(k + 1) * 256 + c] = uint16_t(freeCode - 1);
                runTop[c] = k + 1;
            }
            k = 1;
        }
    }

    // Where coding goes on after a miss, and with which prefix; returned in
    // registers rather than through the state.
    struct TResume {
        const uint8_t* p;
        std::size_t prefix;
    };

    // The miss of byte c, at p[-1], after `pfx`; when the input goes on with
    // c, the run is followed string by string. Kept out of the loop over
    // hits, which then needs few registers.
    [[gnu::noinline]] TResume MissAt(uint32_t c, uint32_t pfx, const uint8_t* p, const uint8_t* end)
    {
        prefix = pfx;
        Miss(c);
        if (p < end && *p == c) {
            const std::size_t m = CountRun(p, std::size_t(end - p), uint8_t(c));
            FollowRun(c, m);
            p += m;
        }
        return {p, prefix};
    }
};

void TLZWStateDeleter::operator()(TLZWState* s) const
{
    delete s;
}

void LZWEncode(const uint8_t* data, std::size_t length, TStream& stream, TLZWStatePtr& state, bool* abort)
{
    const bool fresh = !state;
    if (fresh)
        state.reset(new TLZWState);
    TLZWState& s = *state;
    s.stream = &stream;
    s.abort = abort;
    if (fresh) {
        s.Emit(kClear);
        s.Grow();
    }
    if (!data) {
        if (s.hasPrefix) {
            s.Emit(s.prefix);
            s.Grow();
        }
        s.Emit(kEOI);
        s.FlushBits();
        s.FlushOut();
        state.reset();
        return;
    }
    const uint8_t* p = data;
    const uint8_t* const end = data + length;
    if (!s.hasPrefix) {
        if (length == 0)
            return;
        s.prefix = *p++;
        s.hasPrefix = true;
    }
    // Hits follow the direct table with the prefix in a register.
    const uint16_t* const dict = s.dict;
    // Word-sized, so the step from one code to the next lookup is one add.
    std::size_t prefix = s.prefix;
    while (p < end) {
        const std::size_t c = *p++;
        const std::size_t code = dict[(c << 12) + prefix];
        if (code == 0) [[unlikely]] {
            const TLZWState::TResume r = s.MissAt(uint32_t(c), uint32_t(prefix), p, end);
            p = r.p;
            prefix = r.prefix;
            continue;
        }
        prefix = code;
    }
    s.prefix = uint32_t(prefix);
}

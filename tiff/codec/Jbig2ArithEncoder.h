#pragma once
// The MQ arithmetic coder of JBIG2 (encoder side) with the integer and
// symbol-ID coders built on it.
//
// Contract:
//  - A context is one byte the caller owns: the probability state index in
//    the low 7 bits and the more probable symbol in bit 7; zero is the start
//    state. Tables of contexts live with whoever codes a region (the generic
//    coder keeps 65536 of them, each integer coder 512), so one coder can
//    serve several kinds of data in one segment.
//  - Encode bits, then Finish() once: it flushes the registers, appends the
//    0xFF 0xAC end marker and hands over the coded bytes. The coder starts
//    afresh after Finish(); contexts are not touched by it.
//  - Never throws; memory is the only limit.
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

class TJbig2ArithEncoder {
public:
    // Contexts of one integer coder (IADH, IADW, IAEX, IADT, IAFS, IADS, IAIT).
    using TIntContexts = std::array<uint8_t, 512>;

    TJbig2ArithEncoder() { Start(); }

    // Codes bit d (0 or 1) in context cx.
    inline void Encode(uint8_t& cx, int d)
    {
        Code(FA, FC, FCT, cx, d, [this] { ByteOut(); });
    }

    // The coder's registers as local variables for a loop that codes many
    // bits: contexts are bytes, and a store through a byte pointer could
    // change any member as far as the compiler knows, so the members would
    // be read again for every bit. Gives them back when it goes.
    class TLocal {
    public:
        explicit TLocal(TJbig2ArithEncoder& e) : FE(e), FA(e.FA), FC(e.FC), FCT(e.FCT) {}
        ~TLocal() { Store(); }
        TLocal(const TLocal&) = delete;
        TLocal& operator=(const TLocal&) = delete;

        inline void Encode(uint8_t& cx, int d)
        {
            Code(FA, FC, FCT, cx, d, [this] {
                Store();
                FE.ByteOut();
                Load();
            });
        }
        void EncodeRun(uint8_t& cx, int d, uint32_t count)
        {
            Store();
            FE.EncodeRun(cx, d, count);
            Load();
        }
        std::size_t Size() const { return FE.Size(); }

    private:
        void Store() { FE.FA = FA, FE.FC = FC, FE.FCT = FCT; }
        void Load() { FA = FE.FA, FC = FE.FC, FCT = FE.FCT; }
        TJbig2ArithEncoder& FE;
        uint32_t FA;
        uint32_t FC;
        int FCT;
    };

    // Codes `count` bits d in context cx; the same bytes as `count` calls of
    // Encode(cx, d), but while d is the more probable symbol the steps
    // between two renormalisations are taken at once (a white or a black
    // stretch of a page costs a few operations instead of one per pixel).
    void EncodeRun(uint8_t& cx, int d, uint32_t count);

    // The integer coder: a signed value, or out-of-band (the end of a list).
    void EncodeInteger(TIntContexts& cx, int32_t value);
    void EncodeOOB(TIntContexts& cx);

    // The symbol-ID coder: `value` in codeLength bits; cx holds at least
    // 1 << codeLength contexts.
    void EncodeSymbolID(std::vector<uint8_t>& cx, int codeLength, uint32_t value);

    // Flushes, appends 0xFF 0xAC and returns the coded bytes.
    std::vector<uint8_t> Finish();

    // Bytes coded so far (without what the registers still hold).
    std::size_t Size() const { return FOut.size() - 1; }

private:
    struct TState {
        uint16_t qe;
        uint8_t nmps;
        uint8_t nlps;
        uint8_t swap;
    };
    // Qe, next index after an MPS, after an LPS, and whether an LPS swaps the MPS.
    static constexpr std::array<TState, 47> kStates = {{
        {0x5601, 1, 1, 1},   {0x3401, 2, 6, 0},   {0x1801, 3, 9, 0},   {0x0AC1, 4, 12, 0},  {0x0521, 5, 29, 0},
        {0x0221, 38, 33, 0}, {0x5601, 7, 6, 1},   {0x5401, 8, 14, 0},  {0x4801, 9, 14, 0},  {0x3801, 10, 14, 0},
        {0x3001, 11, 17, 0}, {0x2401, 12, 18, 0}, {0x1C01, 13, 20, 0}, {0x1601, 29, 21, 0}, {0x5601, 15, 14, 1},
        {0x5401, 16, 14, 0}, {0x5101, 17, 15, 0}, {0x4801, 18, 16, 0}, {0x3801, 19, 17, 0}, {0x3401, 20, 18, 0},
        {0x3001, 21, 19, 0}, {0x2801, 22, 19, 0}, {0x2401, 23, 20, 0}, {0x2201, 24, 21, 0}, {0x1C01, 25, 22, 0},
        {0x1801, 26, 23, 0}, {0x1601, 27, 24, 0}, {0x1401, 28, 25, 0}, {0x1201, 29, 26, 0}, {0x1101, 30, 27, 0},
        {0x0AC1, 31, 28, 0}, {0x09C1, 32, 29, 0}, {0x08A1, 33, 30, 0}, {0x0521, 34, 31, 0}, {0x0441, 35, 32, 0},
        {0x02A1, 36, 33, 0}, {0x0221, 37, 34, 0}, {0x0141, 38, 35, 0}, {0x0111, 39, 36, 0}, {0x0085, 40, 37, 0},
        {0x0049, 41, 38, 0}, {0x0025, 42, 39, 0}, {0x0015, 43, 40, 0}, {0x0009, 44, 41, 0}, {0x0005, 45, 42, 0},
        {0x0001, 45, 43, 0}, {0x5601, 46, 46, 0},
    }};

    // One bit through the registers a, c, ct; byteOut() moves a byte out of c.
    template <class TByteOut>
    static inline void Code(uint32_t& a, uint32_t& c, int& ct, uint8_t& cx, int d, TByteOut&& byteOut)
    {
        const TStep& s = kSteps[cx];
        const uint32_t qe = s.qe;
        a -= qe;
        if (d == s.mps) {
            if (a & 0x8000) {
                c += qe;
                return;
            }
            if (a < qe)
                a = qe;
            else
                c += qe;
            cx = s.afterMps;
        } else {
            if (a < qe)
                c += qe;
            else
                a = qe;
            cx = s.afterLps;
        }
        // Renormalisation: shifts until A is 0x8000 or more, a byte out
        // whenever CT runs out, taken in as few steps as the bytes allow.
        int shift = std::countl_zero(a) - 16;
        while (shift >= ct) {
            a <<= ct;
            c <<= ct;
            shift -= ct;
            ct = 0;
            byteOut();
        }
        a <<= shift;
        c <<= shift;
        ct -= shift;
    }

    // The state table by context byte: Qe, the more probable symbol and the
    // context byte after an MPS and after an LPS.
    // Eight bytes, so that a step is found with one scaled index: it is on
    // the path from one bit to the next.
    struct TStep {
        uint32_t qe;
        uint8_t mps;
        uint8_t afterMps;
        uint8_t afterLps;
    };
    static constexpr std::array<TStep, 256> MakeSteps();
    static const std::array<TStep, 256> kSteps;

    void Start();
    void ByteOut();

    uint32_t FA = 0;
    uint32_t FC = 0;
    int FCT = 0;
    // FOut[0] stands for the byte before the data (B at BPST - 1): the first
    // real byte can never carry into it, and it is dropped by Finish.
    std::vector<uint8_t> FOut;
};

constexpr std::array<TJbig2ArithEncoder::TStep, 256> TJbig2ArithEncoder::MakeSteps()
{
    std::array<TStep, 256> t{};
    for (int mps = 0; mps < 2; ++mps) {
        for (std::size_t i = 0; i < kStates.size(); ++i) {
            const TState& s = kStates[i];
            t[std::size_t(mps << 7) | i] = {s.qe, uint8_t(mps), uint8_t((mps << 7) | s.nmps),
                                             uint8_t(((mps ^ s.swap) << 7) | s.nlps)};
        }
    }
    return t;
}

inline constexpr std::array<TJbig2ArithEncoder::TStep, 256> TJbig2ArithEncoder::kSteps = MakeSteps();

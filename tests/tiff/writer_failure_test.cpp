// Failures: empty pages, a medium that stops taking bytes half-way, offsets
// past 4 GiB, and the atomic file save.
#include "TIETIFFFileWriter.h"
#include "TIETIFFPageList.h"
#include "VelmaroError.h"
#include "writer_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace writertest;

namespace {

TEST(TIFFWriterFailure, EmptyPagesAreRefusedBeforeAnyByte)
{
    for (const auto& [w, h] : {std::pair{0, 10}, std::pair{10, 0}, std::pair{0, 0}}) {
        for (bool append : {false, true}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + (append ? " append" : " new"));
            TMemoryStream s;
            if (append) {
                TIOParams p;
                ASSERT_EQ(WritePage(s.Data(), MakeRGBPage(3, 3), p), 1);
            }
            const std::vector<uint8_t> before = s.Data();
            TIEProgressRecord progress;
            TIOParams p;
            EXPECT_THROW(TIFFWriteStream(s, append, TIEBitmap(w, h, TIEPixelFormat::ie24RGB), progress, p),
                         EVelmaroError);
            EXPECT_TRUE(progress.Aborting);
            EXPECT_EQ(s.Data(), before);
        }
    }
}

// Page 1 is written in full; the medium then fails at some byte of page 2.
// The error must reach the caller, and page 1 must stay a readable file.
TEST(TIFFWriterFailure, MediumFailingDuringALaterPage)
{
    QuietLibtiff();
    TempDir dir;
    const TIEBitmap page1 = MakeBilevelPage(64, 40), page2 = MakeRGBPage(50, 40);
    auto params = [](int i) {
        TIOParams p;
        if (i == 0) {
            p.BitsPerSample = p.SamplesPerPixel = 1;
            p.TIFF_Compression = ioTIFF_G4FAX;
        } else {
            p.TIFF_Compression = ioTIFF_LZW;
            p.TIFF_StripCount = 4;
            p.TIFF_ImageIndex = 1;
        }
        return p;
    };
    // How many bytes a good run writes, page by page.
    std::vector<uint8_t> good;
    TIOParams p0 = params(0), p1 = params(1);
    ASSERT_EQ(WritePage(good, page1, p0), 1);
    const std::size_t afterPage1 = good.size();
    ASSERT_EQ(WritePage(good, page2, p1), 2);
    const std::size_t page2Bytes = good.size() - afterPage1 + 4; // + the patched link

    // Fail in the first strip, in a later strip, in the tag blocks, in the
    // directory, and at the very last byte (the link that joins the page).
    for (std::size_t budget : {std::size_t(1), std::size_t(300), page2Bytes - 60, page2Bytes - 10, page2Bytes - 4}) {
        SCOPED_TRACE(budget);
        FailingStream s(std::numeric_limits<std::size_t>::max());
        TIEProgressRecord progress;
        TIOParams a = params(0);
        ASSERT_EQ(TIFFWriteStream(s, false, page1, progress, a), 1);
        s.FBudget = s.FWritten + budget;
        s.Seek(0);
        TIOParams b = params(1);
        EXPECT_THROW(TIFFWriteStream(s, true, page2, progress, b), EVelmaroError);
        EXPECT_TRUE(progress.Aborting);
        const std::string path = dir.File("partial.tif");
        WriteBytes(path, s.Data());
        EXPECT_EQ(CountDirectories(path), 1) << "the broken page is not part of the chain";
        const DecodedPage d = ReadPage(path, 0);
        ASSERT_TRUE(d.ok) << "page 1 stays readable";
        int diff = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 64; ++x) diff += d.Color(uint32_t(x), uint32_t(y)) != page1.GetRGB(x, y);
        EXPECT_EQ(diff, 0);
    }
}

TEST(TIFFWriterFailure, CancelBeforeAPageWritesNothing)
{
    TMemoryStream s;
    TIEProgressRecord progress;
    progress.Aborting = true;
    TIOParams p;
    EXPECT_EQ(TIFFWriteStream(s, false, MakeRGBPage(4, 4), progress, p), 0);
    EXPECT_EQ(s.Size(), 0u);
}

// Keeps no bytes, only the position, so a file can "reach" 4 GiB cheaply.
class SparseStream : public TStream {
public:
    std::size_t Write(const void*, std::size_t count) override
    {
        FPos += count;
        FSize = std::max(FSize, FPos);
        return count;
    }
    std::size_t Read(void*, std::size_t) override { return 0; }
    void Seek(uint64_t position) override { FPos = position; }
    uint64_t Position() const override { return FPos; }
    uint64_t Size() const override { return FSize; }
    uint64_t FPos = 0, FSize = 0;
};

TEST(TIFFWriterFailure, OffsetsPastFourGiBAreRefused)
{
    const uint64_t limit = uint64_t(1) << 32;
    const TIEBitmap page = MakeRGBPage(64, 64); // 12 KiB uncompressed
    // Starting close enough to the limit, the page no longer fits.
    for (uint64_t start : {limit - 100, limit - 12000, limit + 10}) {
        SCOPED_TRACE(start);
        SparseStream s;
        s.Seek(start);
        TIEProgressRecord progress;
        TIOParams p;
        try {
            TIFFWriteStream(s, false, page, progress, p);
            ADD_FAILURE() << "a page past 4 GiB was written";
        } catch (const EVelmaroError& e) {
            EXPECT_NE(std::string(e.what()).find("4 GiB"), std::string::npos) << e.what();
        }
        EXPECT_TRUE(progress.Aborting);
        EXPECT_LE(s.Size(), limit) << "no byte beyond the last addressable offset";
    }
    // Well below it, the same page is fine.
    SparseStream s;
    s.Seek(limit - 20000);
    TIEProgressRecord progress;
    TIOParams p;
    EXPECT_EQ(TIFFWriteStream(s, false, page, progress, p), 1);
    EXPECT_LE(s.Size(), limit);
}

TEST(TIFFWriterFailure, AFailedSaveKeepsTheOldFileAndLeavesNoTemporary)
{
    TempDir dir;
    const std::string path = dir.File("out.tif");
    const std::vector<uint8_t> old = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};
    WriteBytes(path, old);
    TIETIFFPageList list;
    list.AppendImage(MakeRGBPage(8, 8));
    list.AppendImage(TIEBitmap()); // an empty page fails the second write
    try {
        list.SaveToFileTIFF(path);
        ADD_FAILURE() << "the failed save was reported as success";
    } catch (const EVelmaroError& e) {
        EXPECT_EQ(e.Path(), path) << "the error names the file";
    }
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);

    // A new name: nothing appears at all.
    const std::string fresh = dir.File("new.tif");
    EXPECT_THROW(list.SaveToFileTIFF(fresh), EVelmaroError);
    EXPECT_FALSE(std::filesystem::exists(fresh));

    // A folder that does not exist.
    EXPECT_THROW(list.SaveToFileTIFF(dir.File("missing/out.tif")), EVelmaroError);

    // After a failed page the streaming writer refuses to go on or commit.
    TIETIFFFileWriter w(fresh);
    TIOParams p;
    EXPECT_THROW(w.AddPage(TIEBitmap(), p), EVelmaroError);
    EXPECT_THROW(w.AddPage(MakeRGBPage(4, 4), p), EVelmaroError);
    EXPECT_THROW(w.Commit(), EVelmaroError);
    EXPECT_FALSE(std::filesystem::exists(fresh));
}

// A real file that stops growing: the process's file-size limit makes the
// kernel refuse bytes past it, as a full disk would. Whether the writer sees
// it at a page's write, when it reads the file back, or at the final flush,
// the save must fail and leave the old file.
TEST(TIFFWriterFailure, FileSizeLimitFailsTheSave)
{
    TempDir dir;
    const std::string path = dir.File("big.tif");
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    TIETIFFPageList list;
    for (int i = 0; i < 6; ++i) list.AppendImage(MakeRGBPage(200, 200)); // 120 KB each, uncompressed
    for (rlim_t limit : {rlim_t(50000), rlim_t(300000), rlim_t(700000)}) {
        SCOPED_TRACE(limit);
        WriteBytes(path, old);
        struct rlimit saved {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        small.rlim_cur = limit;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        bool threw = false;
        try {
            list.SaveToFileTIFF(path);
        } catch (const EVelmaroError&) {
            threw = true;
        }
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_TRUE(threw) << "the failed save was not reported";
        EXPECT_EQ(ReadBytes(path), old);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
    }
}

} // namespace

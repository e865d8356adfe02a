// Multi-page files: the directory chain, insertion by image index, refusing
// foreign files, and the page list's save with progress and cancel.
#include "TIETIFFFileWriter.h"
#include "TIETIFFPageList.h"
#include "TiffTags.h"
#include "VelmaroError.h"
#include "writer_support.h"

#include <gtest/gtest.h>

using namespace writertest;

namespace {

// Pages told apart by their width.
TIEBitmap PageOfWidth(int w) { return MakeBilevelPage(w, 12); }

TIOParams G4Params(int index)
{
    TIOParams p;
    p.BitsPerSample = p.SamplesPerPixel = 1;
    p.TIFF_Compression = ioTIFF_G4FAX;
    p.TIFF_ImageIndex = index;
    return p;
}

std::vector<uint32_t> WidthsInChainOrder(const std::vector<uint8_t>& file)
{
    std::vector<uint32_t> widths;
    for (const RawDirectory& d : ParseDirectories(file)) widths.push_back(d.Find(TiffTag::ImageWidth)->value);
    return widths;
}

TEST(TIFFWriterChain, InsertionByImageIndex)
{
    struct Case {
        int index;
        std::vector<uint32_t> order;
    };
    const Case cases[] = {
        {0, {30, 10, 20}},  // before the first page: the header points to it
        {1, {10, 30, 20}},
        {2, {10, 20, 30}},  // at the end
        {7, {10, 20, 30}},  // past the end: appended
        {-1, {10, 20, 30}}, // no position: appended
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        std::vector<uint8_t> file;
        TIOParams p0 = G4Params(0), p1 = G4Params(1), p2 = G4Params(c.index);
        ASSERT_EQ(WritePage(file, PageOfWidth(10), p0), 1);
        ASSERT_EQ(WritePage(file, PageOfWidth(20), p1), 2);
        const std::vector<uint8_t> before = file;
        const uint32_t firstBefore = U32(before, 4);
        ASSERT_EQ(WritePage(file, PageOfWidth(30), p2), 3);
        EXPECT_EQ(WidthsInChainOrder(file), c.order);
        // The file only grew at its end, apart from one link field.
        int changed = 0;
        for (std::size_t i = 0; i < before.size(); ++i) changed += before[i] != file[i];
        EXPECT_LE(changed, 4);
        if (c.index == 0) {
            const auto dirs = ParseDirectories(file);
            EXPECT_EQ(dirs[0].next, firstBefore) << "the new page links to the former first";
        }
    }
}

TEST(TIFFWriterChain, LibtiffReadsAppendedPagesInOrder)
{
    QuietLibtiff();
    TempDir dir;
    std::vector<uint8_t> file;
    for (int i = 0; i < 4; ++i) {
        TIOParams p = G4Params(i);
        ASSERT_EQ(WritePage(file, PageOfWidth(10 + i), p), i + 1);
    }
    const std::string path = dir.File("four.tif");
    WriteBytes(path, file);
    ASSERT_EQ(CountDirectories(path), 4);
    for (int i = 0; i < 4; ++i) {
        const DecodedPage d = ReadPage(path, i);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.width, uint32_t(10 + i));
    }
}

TEST(TIFFWriterChain, ForeignStreamsAreRefusedUntouched)
{
    QuietLibtiff();
    TempDir dir;
    // A big-endian TIFF made by libtiff.
    const std::string be = dir.File("be.tif");
    {
        TIFF* tif = TIFFOpen(be.c_str(), "wb");
        ASSERT_NE(tif, nullptr);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 8);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        uint8_t row[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        TIFFWriteScanline(tif, row, 0, 0);
        TIFFClose(tif);
    }
    const std::vector<uint8_t> bigEndian = ReadBytes(be);
    ASSERT_EQ(bigEndian.at(0), 'M');
    const std::vector<uint8_t> cases[] = {
        bigEndian,
        {'I', 'I', 43, 0, 8, 0, 0, 0},  // BigTIFF
        {'G', 'I', 'F', '8', '9', 'a'}, // not a TIFF
        {'I'},                          // too short
    };
    for (const auto& bytes : cases) {
        TMemoryStream s;
        s.Data() = bytes;
        TIEProgressRecord progress;
        TIOParams p;
        EXPECT_EQ(TIFFWriteStream(s, true, MakeRGBPage(4, 4), progress, p), 0);
        EXPECT_TRUE(progress.Aborting);
        EXPECT_EQ(s.Data(), bytes) << "nothing written";
    }
}

TEST(TIFFWriterChain, PageListSavesEveryPageWithItsOwnParameters)
{
    QuietLibtiff();
    TempDir dir;
    TIETIFFPageList list;
    // Mixed pages, as the export collects them, each with its own record.
    list.AppendImage(MakeBilevelPage(31, 17));
    list.AppendImage(MakeGreyPage(33, 15));
    list.AppendImage(MakeRGBPage(35, 13));
    for (int i = 0; i < 3; ++i) list.Params(i).DpiX = list.Params(i).DpiY = 200;
    list.Params(0).BitsPerSample = list.Params(0).SamplesPerPixel = 1;
    list.Params(0).TIFF_Compression = ioTIFF_G4FAX;
    list.Params(1).BitsPerSample = 4, list.Params(1).SamplesPerPixel = 1;
    list.Params(1).TIFF_Compression = ioTIFF_LZW;
    list.Params(2).BitsPerSample = 32, list.Params(2).SamplesPerPixel = 1;
    list.Params(2).TIFF_Compression = ioTIFF_LZW;
    std::vector<int> reported;
    TIEProgressRecord progress;
    progress.OnProgress = [&](int percent) { reported.push_back(percent); };
    const std::string path = dir.File("mixed.tif");
    ASSERT_TRUE(list.SaveToFileTIFF(path, progress));
    EXPECT_EQ(reported, (std::vector<int>{0, 33, 66}));
    ASSERT_EQ(CountDirectories(path), 3);
    const uint16_t photometric[] = {PHOTOMETRIC_MINISWHITE, PHOTOMETRIC_MINISBLACK, PHOTOMETRIC_RGB};
    for (int i = 0; i < 3; ++i) {
        const DecodedPage d = ReadPage(path, i);
        ASSERT_TRUE(d.ok) << i;
        EXPECT_EQ(d.width, uint32_t(31 + 2 * i));
        EXPECT_EQ(d.photometric, photometric[i]);
        EXPECT_EQ(list.Params(i).TIFF_ImageIndex, i);
    }
    // The caller's records hold what was stored.
    EXPECT_EQ(list.Params(2).BitsPerSample, 8);
    EXPECT_EQ(list.Params(2).SamplesPerPixel, 3);

    // tiffinfo lists the pages in order.
    if (std::system("command -v tiffinfo >/dev/null 2>&1") != 0) GTEST_SKIP() << "tiffinfo is not on the PATH";
    const std::string listing = dir.File("mixed.txt");
    ASSERT_EQ(std::system(("tiffinfo " + path + " > " + listing + " 2>&1").c_str()), 0);
    const std::vector<uint8_t> text = ReadBytes(listing);
    const std::string out(text.begin(), text.end());
    const std::size_t a = out.find("Image Width: 31"), b = out.find("Image Width: 33"), c = out.find("Image Width: 35");
    ASSERT_NE(a, std::string::npos) << out;
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_EQ(c == std::string::npos, false) << out;
}

TEST(TIFFWriterChain, CancelLeavesTheTargetAsItWas)
{
    TempDir dir;
    const std::string path = dir.File("out.tif");
    WriteBytes(path, {'o', 'l', 'd'});
    TIETIFFPageList list;
    for (int i = 0; i < 3; ++i) list.AppendImage(MakeRGBPage(8, 8));
    TIEProgressRecord progress;
    int calls = 0;
    progress.OnProgress = [&](int) {
        if (++calls == 2) progress.Aborting = true;
    };
    EXPECT_FALSE(list.SaveToFileTIFF(path, progress));
    EXPECT_EQ(calls, 2) << "no page after the cancel";
    EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "no temporary file left";
}

TEST(TIFFWriterChain, StreamingWriterNeedsAPageAndCommit)
{
    TempDir dir;
    const std::string path = dir.File("s.tif");
    {
        TIETIFFFileWriter w(path);
        EXPECT_THROW(w.Commit(), EVelmaroError) << "an empty TIFF is not a file";
    }
    {
        TIETIFFFileWriter w(path);
        TIOParams p;
        EXPECT_EQ(w.AddPage(MakeRGBPage(5, 5), p), 1);
        // Not committed: nothing under the name.
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    TIETIFFFileWriter w(path);
    for (int i = 0; i < 3; ++i) {
        TIOParams p;
        EXPECT_EQ(w.AddPage(MakeRGBPage(5 + i, 5), p), i + 1);
    }
    w.Commit();
    EXPECT_EQ(WidthsInChainOrder(ReadBytes(path)), (std::vector<uint32_t>{5, 6, 7}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(TIFFWriterChain, StreamingWriterLinksAtTheKnownEndSameBytesAsWalkingTheChain)
{
    // The streaming writer keeps the last directory's link instead of
    // walking the chain; the file must be byte for byte what walking gives.
    TempDir dir;
    const std::string path = dir.File(std::string(251, 'p') + ".tif"); // a name of 255 bytes
    std::vector<uint8_t> walked;
    {
        TIETIFFFileWriter w(path);
        for (int i = 0; i < 5; ++i) {
            const TIEBitmap page = i % 2 ? MakeRGBPage(9 + i, 7) : MakeBilevelPage(20 + i, 12);
            TIOParams streamed = i % 2 ? TIOParams{} : G4Params(0);
            TIOParams direct = streamed;
            direct.TIFF_ImageIndex = i;
            EXPECT_EQ(w.AddPage(page, streamed), i + 1);
            EXPECT_EQ(WritePage(walked, page, direct), i + 1);
        }
        w.Commit();
    }
    EXPECT_EQ(ReadBytes(path), walked);
    EXPECT_EQ(WidthsInChainOrder(walked), (std::vector<uint32_t>{20, 10, 22, 12, 24}));
}

} // namespace

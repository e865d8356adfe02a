#include "TStream.h"
#include "VelmaroError.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include "TempDir.h"

namespace fs = std::filesystem;

namespace {


std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

TEST(TFileStream, BufferedWritesSeekBackAndReadAgree)
{
    TempDir dir;
    const auto file = dir / "a.bin";
    {
        TFileStream s(file, TFileStream::Mode::Create);
        s.WriteString("HEADxxxx");
        std::string big(300 * 1024, 'b'); // larger than the buffer
        EXPECT_EQ(s.Write(big.data(), big.size()), big.size());
        s.WriteString("tail");
        EXPECT_EQ(s.Size(), 8u + big.size() + 4u);
        s.Seek(4);
        s.WriteString("1234");
        s.Seek(0);
        char head[8];
        EXPECT_EQ(s.Read(head, 8), 8u);
        EXPECT_EQ(std::string(head, 8), "HEAD1234");
        s.Close();
    }
    const std::string all = ReadAll(file);
    EXPECT_EQ(all.substr(0, 8), "HEAD1234");
    EXPECT_EQ(all.substr(all.size() - 4), "tail");
}

TEST(TFileStream, OpeningAMissingFileNamesThePath)
{
    try {
        TFileStream s("/nonexistent-dir/x.tif", TFileStream::Mode::Read);
        FAIL() << "no error";
    } catch (const EVelmaroError& e) {
        EXPECT_EQ(e.Path(), "/nonexistent-dir/x.tif");
        EXPECT_NE(std::string(e.what()).find("No such file"), std::string::npos);
    }
}

TEST(TFileStream, FullDiskIsAShortWrite)
{
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
    TFileStream s("/dev/full", TFileStream::Mode::ReadWrite);
    std::string big(600 * 1024, 'x');
    EXPECT_LT(s.Write(big.data(), big.size()), big.size());
    EXPECT_THROW(s.Close(), EVelmaroError);
}

TEST(TAtomicFile, TargetAppearsOnlyOnCommitAndOldFileSurvivesAFailure)
{
    TempDir dir;
    const fs::path target = dir / "out.pdf";
    {
        std::ofstream(target) << "old contents";
    }
    {
        TAtomicFile f(target.string());
        f.Stream().WriteString("half written");
        EXPECT_EQ(ReadAll(target), "old contents");
        // Destroyed without Commit: as if the writer had failed.
    }
    EXPECT_EQ(ReadAll(target), "old contents");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);

    {
        TAtomicFile f(target.string());
        f.Stream().WriteString("new contents");
        f.Commit();
    }
    EXPECT_EQ(ReadAll(target), "new contents");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_NE(st.st_mode & 0044, 0u) << "atomic files get the usual permissions, not 0600";
}

TEST(TTempFileStream, VanishesFromTheFolderAtOnce)
{
    TTempFileStream t;
    t.WriteString("cache");
    EXPECT_FALSE(fs::exists(t.Path()));
    t.Seek(0);
    char buf[5];
    EXPECT_EQ(t.Read(buf, 5), 5u);
    EXPECT_EQ(std::string(buf, 5), "cache");
}

#include "TStream.h"
#include "VelmaroError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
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

namespace {

std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs `child` in a forked process and returns its wait status.
template <class F>
int InChild(F child)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        int code = 99;
        try {
            code = child();
        } catch (...) {
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

} // namespace

TEST(TAtomicFile, NothingIsNamedInTheFolderUntilCommitAndLongNamesWork)
{
    TempDir dir;
    const std::string longName = std::string(251, 'n') + ".tif"; // 255 bytes, the most a name can have
    for (const std::string& name : {std::string("page.tif"), longName}) {
        const std::string target = dir / name;
        {
            TAtomicFile f(target);
            f.Stream().WriteString(std::string(300000, 'x')); // past the stream's buffer
            if (f.Unnamed())
                EXPECT_TRUE(Entries(dir.Path()).size() == (name == longName ? 1u : 0u))
                    << "an unnamed file shows up in the folder";
            else
                std::cout << "this file system has no unnamed files; a hidden name was used\n";
            f.Commit();
            EXPECT_TRUE(f.TempPath().empty());
        }
        EXPECT_EQ(fs::file_size(target), 300000u);
        // Replacing an existing file goes through a rename and leaves nothing else.
        {
            TAtomicFile f(target);
            f.Stream().WriteString("second");
            f.Commit();
        }
        EXPECT_EQ(ReadAll(target), "second");
    }
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{longName, "page.tif"}));
}

TEST(TAtomicFile, KillWhileWritingLeavesOnlyTheOldFile)
{
    TempDir dir;
    const std::string target = dir / "out.pdf";
    std::ofstream(target) << "old contents";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        TAtomicFile f(target);
        f.Stream().WriteString(std::string(1 << 20, 'x'));
        f.Stream().Flush();
        (void)!::write(ready[1], "w", 1);
        ::pause();
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"out.pdf"});
    EXPECT_EQ(ReadAll(target), "old contents");
}

TEST(TAtomicFile, FileSizeLimitIsAWriteErrorWithAMessage)
{
    TempDir dir;
    const std::string target = dir / "big.tif";
    const int status = InChild([&] {
        const rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        TAtomicFile f(target);
        f.Stream().WriteString(std::string(1 << 20, 'x'));
        try {
            f.Commit();
        } catch (const EVelmaroError& e) {
            return std::string(e.what()).find("File too large") != std::string::npos && e.Path() == target ? 0 : 2;
        }
        return 1;
    });
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error raised, 2: the message lacks the reason or the file";
    EXPECT_TRUE(Entries(dir.Path()).empty());
}

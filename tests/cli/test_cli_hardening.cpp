// velmaro-cli against hostile input and abrupt ends: giant headers and
// damaged data exit 1 quickly, in little memory, naming the file and writing
// nothing; kill -9 at many moments leaves only complete files and an existing
// file of the target's name as it was; SIGTERM ends an export within a
// second, mid-page too; a file-size limit is an error with a message.
#include "HostileFiles.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// velmaro-cli started in a child of its own, stderr to a file; optionally
// with a file-size limit.
struct TChild {
    pid_t Pid = -1;
    std::string ErrPath;
    Clock::time_point Start;
};

TChild Start(const std::vector<std::string>& args, const std::string& errPath, rlim_t fileSizeLimit = 0)
{
    TChild c;
    c.ErrPath = errPath;
    c.Start = Clock::now();
    c.Pid = ::fork();
    if (c.Pid == 0) {
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(err, 2);
        if (fileSizeLimit) {
            const rlimit l{fileSizeLimit, fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &l);
        }
        std::vector<char*> argv{const_cast<char*>(VELMARO_CLI)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(VELMARO_CLI, argv.data());
        ::_exit(127);
    }
    return c;
}

struct TEnd {
    int Status = 0;       // wait status
    double Seconds = 0;   // from the start
    long PeakKb = 0;      // the child's peak resident memory
    std::string Err;
};

TEnd Wait(const TChild& c)
{
    TEnd e;
    rusage ru{};
    ::wait4(c.Pid, &e.Status, 0, &ru);
    e.Seconds = std::chrono::duration<double>(Clock::now() - c.Start).count();
    e.PeakKb = ru.ru_maxrss;
    e.Err = ReadText(c.ErrPath);
    fs::remove(c.ErrPath);
    return e;
}

TEnd RunCli(const std::vector<std::string>& args, const std::string& errPath, rlim_t fileSizeLimit = 0)
{
    return Wait(Start(args, errPath, fileSizeLimit));
}

bool QpdfChecks(const std::string& pdf)
{
    const std::string cmd = "qpdf --check '" + pdf + "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Every directory of the TIFF decodes.
bool TiffReads(const std::string& path)
{
    TIFFErrorHandler old = TIFFSetErrorHandler(nullptr);
    TIFF* t = TIFFOpen(path.c_str(), "r");
    bool ok = t != nullptr;
    int pages = 0;
    while (ok) {
        uint32_t w = 0, h = 0;
        TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
        std::vector<uint32_t> raster(std::size_t(w) * h);
        ok = w && h && TIFFReadRGBAImage(t, w, h, raster.data(), 1);
        ++pages;
        if (!TIFFReadDirectory(t)) break;
    }
    if (t) TIFFClose(t);
    TIFFSetErrorHandler(old);
    return ok && pages > 0;
}

bool PngReads(const std::string& path)
{
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    img.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> px(PNG_IMAGE_SIZE(img));
    const bool ok = png_image_finish_read(&img, nullptr, px.data(), 0, nullptr);
    png_image_free(&img);
    return ok;
}

bool Complete(const std::string& path)
{
    const std::string ext = fs::path(path).extension().string();
    if (ext == ".pdf") return QpdfChecks(path);
    if (ext == ".tif") return TiffReads(path);
    if (ext == ".png") return PngReads(path);
    return false;
}

// A grey TIFF of noise, uncompressed, quick to write and slow to compress.
void WriteNoiseTiff(const std::string& path, int w, int h, int pages)
{
    TIFF* t = TIFFOpen(path.c_str(), "w");
    ASSERT_TRUE(t);
    std::mt19937 rng(3);
    std::vector<uint8_t> row(static_cast<std::size_t>(w));
    for (int p = 0; p < pages; ++p) {
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(w));
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(h));
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 64u);
        for (int y = 0; y < h; ++y) {
            for (auto& b : row) b = uint8_t(rng());
            TIFFWriteScanline(t, row.data(), uint32_t(y), 0);
        }
        TIFFWriteDirectory(t);
    }
    TIFFClose(t);
}

std::vector<std::string> ConvertArgs(const std::string& input, const std::string& out, const std::string& format,
                                     bool perPage)
{
    return {"convert", input, "--output-folder", out, "--name", "doc", "--format", format, "--color", "color",
            "--compression", "lzw", perPage ? "--per-page" : "--one-file"};
}

} // namespace

TEST(CliHostile, EveryHostileFileExitsOneQuicklyInLittleMemoryNamingItAndWritingNothing)
{
    TempDir in, out;
    for (const THostileFile& f : WriteHostileFiles(in.Path())) {
        for (const char* format : {"pdf", "tiff"}) {
            const TEnd e = RunCli({"convert", f.Path, "--output-folder", out.Path(), "--name", "x", "--format", format},
                               in / "err.txt");
            EXPECT_TRUE(WIFEXITED(e.Status) && WEXITSTATUS(e.Status) == 1) << f.Name << ": " << e.Err;
            EXPECT_NE(e.Err.find(f.Path), std::string::npos) << f.Name << ": " << e.Err;
            EXPECT_NE(e.Err.find(f.Expect), std::string::npos) << f.Name << ": " << e.Err;
            EXPECT_LT(e.Seconds, 5.0) << f.Name;
            EXPECT_LT(e.PeakKb, 300 * 1024) << f.Name << ": peak memory in kilobytes";
            EXPECT_TRUE(FilesIn(out.Path()).empty()) << f.Name;
        }
    }
    // The limit the command line sets.
    const std::string small = in / "small.tif";
    WriteNoiseTiff(small, 300, 200, 1);
    const TEnd refused = RunCli({"convert", small, "--output-folder", out.Path(), "--name", "x", "--max-pixels", "50000"},
                             in / "err.txt");
    EXPECT_EQ(WEXITSTATUS(refused.Status), 1) << refused.Err;
    EXPECT_NE(refused.Err.find("more than the limit of 50000 pixels"), std::string::npos) << refused.Err;
    EXPECT_TRUE(FilesIn(out.Path()).empty());
    const TEnd taken = RunCli({"convert", small, "--output-folder", out.Path(), "--name", "x", "--max-pixels", "60000"},
                           in / "err.txt");
    EXPECT_EQ(WEXITSTATUS(taken.Status), 0) << taken.Err;
    EXPECT_EQ(FilesIn(out.Path()), std::vector<std::string>{"x.pdf"});
}

TEST(CliKill, KillNineAtTenMomentsLeavesOnlyCompleteFilesAndTheOldTargetIntact)
{
    TempDir in;
    const std::string input = in / "pages.tif";
    WriteNoiseTiff(input, 500, 700, 10);
    const struct {
        const char* format;
        bool perPage;
        const char* target; // the first file's name
    } modes[] = {{"pdf", false, "doc.pdf"}, {"tiff", false, "doc.tif"}, {"png", true, "doc.png"}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.format);
        // A whole run first: how long it takes, and that it writes what it should.
        double whole = 0;
        {
            TempDir out;
            const TEnd e = RunCli(ConvertArgs(input, out.Path(), m.format, m.perPage), in / "err.txt");
            ASSERT_EQ(WEXITSTATUS(e.Status), 0) << e.Err;
            whole = e.Seconds;
            const auto files = FilesIn(out.Path());
            ASSERT_EQ(files.size(), m.perPage ? 10u : 1u);
            EXPECT_TRUE(Complete(out / files.front()));
        }
        for (int k = 0; k < 10; ++k) {
            TempDir out;
            const std::string old = "an older file of the same name";
            std::ofstream(out / m.target) << old;
            const TChild c = Start(ConvertArgs(input, out.Path(), m.format, m.perPage), in / "err.txt");
            std::this_thread::sleep_for(std::chrono::duration<double>(whole * (k + 0.5) / 10));
            ::kill(c.Pid, SIGKILL);
            Wait(c);
            for (const std::string& name : FilesIn(out.Path())) {
                if (name == m.target && ReadText(out / name) == old) continue;
                EXPECT_TRUE(Complete(out / name)) << name << " after a kill at " << (k + 0.5) / 10 << " of the run";
            }
            EXPECT_TRUE(fs::exists(out / m.target));
        }
    }
}

TEST(CliKill, TerminateEndsWithinASecondEvenMidPageLeavingNothing)
{
    TempDir in;
    // Pages enough for a run of well over a second, so that the signal at
    // 300 ms comes while pages are still being written on any machine (16
    // pages took about 0.4 s, and a quicker start ended some runs first).
    const std::string pages = in / "pages.tif";
    WriteNoiseTiff(pages, 600, 800, 64);
    const std::string big = in / "big.tif"; // one page that takes longer than a second to write
    WriteNoiseTiff(big, 9000, 9000, 1);
    // A PDF page of a hundred thousand page-sized fills: minutes of drawing,
    // which Poppler stops between two of them.
    const std::string drawn = in / "drawn.pdf";
    std::string fills = "0 0 1 rg\n";
    for (int i = 0; i < 100000; ++i) fills += "0 0 1000 1000 re f\n";
    hostile_detail::Save(drawn, hostile_detail::OnePagePdf(fills, "0 0 1000 1000"));
    const struct {
        std::string input;
        int waitMs;
        const char* expect;
    } cases[] = {{pages, 300, "cancelled"},
                 // Still being written a second after the signal.
                 {big, 900, "cancelled in the middle of a page"},
                 // Stopped in the middle of its rendering.
                 {drawn, 900, "cancelled while rendering page 1"}};
    for (const auto& k : cases) {
        TempDir out;
        const TChild c = Start(ConvertArgs(k.input, out.Path(), "pdf", false), in / "err.txt");
        std::this_thread::sleep_for(std::chrono::milliseconds(k.waitMs));
        const auto sent = Clock::now();
        ::kill(c.Pid, SIGTERM);
        const TEnd e = Wait(c);
        const double after = std::chrono::duration<double>(Clock::now() - sent).count();
        EXPECT_LT(after, 1.5) << k.input;
        ASSERT_TRUE(WIFEXITED(e.Status)) << "ended by signal " << WTERMSIG(e.Status);
        EXPECT_EQ(WEXITSTATUS(e.Status), 1) << e.Err;
        EXPECT_NE(e.Err.find(k.expect), std::string::npos) << e.Err;
        EXPECT_TRUE(FilesIn(out.Path()).empty()) << k.input;
    }
}

TEST(CliLimits, FileSizeLimitExitsOneWithAMessageAndLeavesNothing)
{
    TempDir in, out;
    const std::string input = in / "pages.tif";
    WriteNoiseTiff(input, 600, 800, 4);
    for (const char* format : {"pdf", "tiff", "png", "jpeg"}) {
        const bool perPage = std::string(format) == "png" || std::string(format) == "jpeg";
        const TEnd e = RunCli(ConvertArgs(input, out.Path(), format, perPage), in / "err.txt",
                           64 * 1024);
        ASSERT_TRUE(WIFEXITED(e.Status)) << format << " ended by signal " << WTERMSIG(e.Status);
        EXPECT_EQ(WEXITSTATUS(e.Status), 1) << format << ": " << e.Err;
        EXPECT_NE(e.Err.find("File too large"), std::string::npos) << format << ": " << e.Err;
        EXPECT_TRUE(FilesIn(out.Path()).empty()) << format;
    }
}

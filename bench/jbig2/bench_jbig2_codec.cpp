// JBIG2 against our Group 4 encoder on every bilevel page of the scan corpus,
// measured in the same run: the bytes each writes for a page (JBIG2: the page
// stream plus its share of the globals stream) and the CPU time it takes to
// encode, the best of RUNS runs (default 5) so that other work on the
// machine counts as little as it can. Multi-page documents are coded as one
// JBIG2 document (their pages share a globals stream). libtiff's Group 4
// encoder (one strip per page, written into memory) is timed as well, for
// the goal of being at least as fast as it.
//
// Goals printed at the end: JBIG2 at most 0.5 of the Group 4 bytes on text
// pages, never above Group 4 on any page, at most 3 times our Group 4 time,
// and no slower than libtiff's Group 4.
//
// Two other lossless coders of bilevel pages are measured on the same pages
// where they are installed (Debian's djvulibre-bin and jbigkit-bin), to show
// what lossless coding reaches: DjVu's JB2 (`cjb2 -lossless`, which also
// codes glyphs as shapes and refinements; its bytes are the JB2 stream taken
// out of the DjVu file by djvuextract) and JBIG1 (`pbmtojbg -q`, one
// context-modelled region per page, like our generic coding). Their CPU time
// is the child process's, less what the tool takes on an 8 x 8 page.
//
// Usage: bench_jbig2_codec [runs [name part]] (only documents whose name
// holds the part, when given)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include "CCITTEncoder.h"
#include "Jbig2Encoder.h"
#include "TStream.h"
#include "codec_TestTiff.h"

namespace {

struct TDocument {
    std::string name;
    // "text", "music" (printed scores: staff lines join the notes into one
    // component, so symbols find little) or "halftones" (pictures).
    std::string kind = "text";
    std::vector<TBilevel> pages;
};

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Best CPU time of `runs` calls.
double BestOf(int runs, const std::function<void()>& work)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const double t0 = CpuSeconds();
        work();
        best = std::min(best, CpuSeconds() - t0);
    }
    return best;
}

std::vector<TDocument> LoadCorpus()
{
    std::vector<TDocument> docs;
    const std::pair<const char*, const char*> singles[] = {
        {"text/png/feyn.png", "text"},         {"text/png/8071_093.3B.png", "text"},
        {"text/png/pport_g4.png", "text"},     {"text/png/boismort.1.png", "music"},
        {"text/png/patent.norm.png", "text"},  {"mixed/png/pageseg2.png", "halftones"}};
    for (const auto& [name, kind] : singles) {
        TBilevel page;
        if (LoadCorpusBilevel(name, page))
            docs.push_back({name, kind, {std::move(page)}});
    }
    for (const auto& [name, kind] : {std::pair{"documents/bois-2-5-g4.tif", "music"},
                                     std::pair{"documents/total-pages-zero.tif", "text"}}) {
        std::vector<TBilevel> pages = LoadCorpusTiffPages(name);
        if (!pages.empty())
            docs.push_back({name, kind, std::move(pages)});
    }
    return docs;
}

std::size_t EncodeG4(const TBilevel& page)
{
    TMemoryStream out;
    TCCITTState state;
    state.Reset();
    bool abort = false;
    for (int y = 0; y < page.height; ++y)
        EncodeG4Row(page.Row(y), page.width, out, 1, &abort, state);
    EncodeG4Row(nullptr, 0, out, 1, &abort, state);
    return out.Data().size();
}

// libtiff's Group 4 encoder on the page as one strip, into memory.
std::size_t EncodeLibtiffG4(const TBilevel& page)
{
    TMemoryTiff out;
    TIFF* tif = OpenMemoryTiff(out, "wl");
    if (!tif)
        return 0;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(page.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(page.height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISWHITE));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_CCITTFAX4));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(page.height));
    TIFFWriteEncodedStrip(tif, 0, const_cast<uint8_t*>(page.bits.data()), tmsize_t(page.bits.size()));
    TIFFClose(tif);
    return out.data.size();
}

// A lossless coder run as a program on a PBM file.
struct TPeer {
    const char* name;
    // In the arguments {} stands for the PBM file, {out} for the coder's file
    // and {data} for the coded data taken out of it.
    std::vector<std::string> encode;
    std::vector<std::string> extract; // run after encode; empty: {out} is the coded data
};

bool Installed(const std::string& program)
{
    const std::string command = "command -v " + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

double ChildCpuSeconds()
{
    rusage ru{};
    getrusage(RUSAGE_CHILDREN, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
}

// Runs argv without a shell; false when it could not start or failed.
bool Run(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return rc == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void WritePbm(const TBilevel& page, const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    std::fprintf(f, "P4\n%d %d\n", page.width, page.height);
    for (int y = 0; y < page.height; ++y)
        std::fwrite(page.Row(y), 1, (std::size_t(page.width) + 7) / 8, f);
    std::fclose(f);
}

std::vector<std::string> Substitute(const std::vector<std::string>& argv, const std::string& in,
                                    const std::string& out, const std::string& data)
{
    std::vector<std::string> r;
    for (std::string a : argv) {
        for (const auto& [key, value] : {std::pair{"{}", &in}, {"{out}", &out}, {"{data}", &data}})
            if (const std::size_t at = a.find(key); at != std::string::npos)
                a.replace(at, std::string_view(key).size(), *value);
        r.push_back(a);
    }
    return r;
}

// Bytes of coded data and the best child CPU time of `runs` runs; bytes 0
// when the coder failed.
std::pair<std::size_t, double> RunPeer(const TPeer& peer, const TBilevel& page, const std::string& dir, int runs)
{
    const std::string in = dir + "/page.pbm", out = dir + "/page.out", data = dir + "/page.data";
    WritePbm(page, in);
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const double t0 = ChildCpuSeconds();
        if (!Run(Substitute(peer.encode, in, out, data)))
            return {0, 0};
        best = std::min(best, ChildCpuSeconds() - t0);
    }
    if (!peer.extract.empty() && !Run(Substitute(peer.extract, in, out, data)))
        return {0, 0};
    std::error_code ec;
    const std::uintmax_t bytes = std::filesystem::file_size(peer.extract.empty() ? out : data, ec);
    return {ec ? 0 : std::size_t(bytes), best};
}

TJbig2Output EncodeJbig2(const std::vector<TBilevel>& pages, bool symbols)
{
    TJbig2Encoder::TOptions options;
    options.symbols = symbols;
    options.threads = 1; // the time measured is the calling thread's
    TJbig2Encoder enc(options);
    for (const TBilevel& p : pages)
        enc.AddPage(p.width, p.height, p.bits.data(), p.RowBytes());
    return enc.Finish();
}

// " (music)" after a line of a page that is not text.
std::string KindNote(const TDocument& doc)
{
    return doc.kind == "text" ? "" : "  (" + doc.kind + ")";
}

// Bytes of Group 4 and of another coding summed by kind of page.
struct TBytesByKind {
    std::size_t g4[2] = {}; // text, music
    std::size_t other[2] = {};
    void Add(const TDocument& doc, std::size_t g4Bytes, std::size_t otherBytes)
    {
        const int k = doc.kind == "text" ? 0 : doc.kind == "music" ? 1 : -1;
        if (k >= 0)
            g4[k] += g4Bytes, other[k] += otherBytes;
    }
    double Text() const { return double(other[0]) / double(g4[0]); }
    double Music() const { return double(other[1]) / double(g4[1]); }
    double TextAndMusic() const { return double(other[0] + other[1]) / double(g4[0] + g4[1]); }
};

// What our coders did with one document.
struct TResult {
    std::size_t g4 = 0;    // bytes of our Group 4, all pages
    std::size_t jbig2 = 0; // bytes of our JBIG2 with its globals
    double jTime = 0;      // CPU seconds of our JBIG2
};

void ComparePeers(const std::vector<TDocument>& docs, const std::vector<TResult>& results, int runs)
{
    const TPeer peers[] = {
        {"DjVu JB2", {"cjb2", "-lossless", "{}", "{out}"}, {"djvuextract", "{out}", "Sjbz={data}"}},
        {"JBIG1", {"pbmtojbg", "-q", "{}", "{out}"}, {}},
    };
    char pattern[] = "/tmp/bench_jbig2_XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir)
        return;
    const TBilevel tiny{8, 8, std::vector<uint8_t>(8, 0)};
    std::printf("\nother lossless coders on the same pages (bytes summed over a document's pages; CPU ms of the "
                "program less its start-up; best of %d runs)\n",
                runs);
    for (const TPeer& peer : peers) {
        if (!Installed(peer.encode[0]) || (!peer.extract.empty() && !Installed(peer.extract[0]))) {
            std::printf("%s: SKIP, %s is not installed (scripts/install-deps.sh installs it)\n", peer.name,
                        peer.encode[0].c_str());
            continue;
        }
        const double startup = RunPeer(peer, tiny, dir, runs).second;
        std::printf("\n%-34s %8s %8s %8s %6s %6s %8s %8s %7s\n", peer.name, "G4 B", "JBIG2 B", "peer B", "/G4",
                    "J/peer", "JBIG2 ms", "peer ms", "J/peer");
        TBytesByKind peerBytes, ourBytes;
        double jTime = 0, peerTime = 0;
        for (std::size_t d = 0; d < docs.size(); ++d) {
            std::size_t bytes = 0;
            double time = 0;
            for (const TBilevel& page : docs[d].pages) {
                const auto [b, t] = RunPeer(peer, page, dir, runs);
                if (b == 0) {
                    bytes = 0;
                    break;
                }
                bytes += b;
                time += std::max(0.0, t - startup);
            }
            const TResult& r = results[d];
            if (bytes == 0) {
                std::printf("%-34s %s failed\n", docs[d].name.c_str(), peer.name);
                continue;
            }
            std::printf("%-34s %8zu %8zu %8zu %6.3f %6.3f %8.1f %8.1f %7.2f%s\n", docs[d].name.c_str(), r.g4, r.jbig2,
                        bytes, double(bytes) / double(r.g4), double(r.jbig2) / double(bytes), r.jTime * 1e3,
                        time * 1e3, r.jTime / time, KindNote(docs[d]).c_str());
            jTime += r.jTime;
            peerTime += time;
            peerBytes.Add(docs[d], r.g4, bytes);
            ourBytes.Add(docs[d], r.g4, r.jbig2);
        }
        std::printf("%s: text pages %.3f of G4 (ours %.3f), music %.3f (ours %.3f), both %.3f (ours %.3f); CPU time "
                    "%.2fx ours\n",
                    peer.name, peerBytes.Text(), ourBytes.Text(), peerBytes.Music(), ourBytes.Music(),
                    peerBytes.TextAndMusic(), ourBytes.TextAndMusic(), peerTime / jTime);
    }
    std::filesystem::remove_all(dir);
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::vector<TDocument> docs = LoadCorpus();
    if (argc > 2)
        std::erase_if(docs, [&](const TDocument& d) { return d.name.find(argv[2]) == std::string::npos; });
    if (docs.empty()) {
        std::printf("SKIP: scan corpus not found at %s\n", VELMARO_CORPUS_DIR);
        return 0;
    }
    std::printf("best of %d runs, CPU ms; JBIG2 bytes include the globals' share\n\n", runs);
    std::printf("%-34s %8s %8s %8s %6s %7s %7s %8s %7s %6s %6s\n", "page", "G4 B", "JBIG2 B", "generic", "size",
                "G4 ms", "tiff ms", "JBIG2 ms", "gen ms", "/G4", "/tiff");
    double worstTextSize = 0, worstSize = 0, worstTime = 0, worstTiffTime = 0;
    std::size_t allG4 = 0, allJ = 0;
    TBytesByKind bytes;
    double allG4Time = 0, allJTime = 0, allTiffTime = 0;
    std::vector<TResult> results;
    for (const TDocument& doc : docs) {
        std::vector<std::size_t> g4(doc.pages.size());
        double g4Time = 0, tiffTime = 0;
        for (std::size_t i = 0; i < doc.pages.size(); ++i) {
            g4Time += BestOf(runs, [&] { g4[i] = EncodeG4(doc.pages[i]); });
            tiffTime += BestOf(runs, [&] { EncodeLibtiffG4(doc.pages[i]); });
        }
        TJbig2Output out, generic;
        const double jTime = BestOf(runs, [&] { out = EncodeJbig2(doc.pages, true); });
        const double genTime = BestOf(runs, [&] { generic = EncodeJbig2(doc.pages, false); });
        std::size_t pageBytes = 0;
        for (const auto& p : out.pages)
            pageBytes += p.size();
        for (std::size_t i = 0; i < doc.pages.size(); ++i) {
            // The globals counted against each page in proportion to its stream.
            const std::size_t j = out.pages[i].size() + out.globals.size() * out.pages[i].size() / pageBytes;
            const double ratio = double(j) / double(g4[i]);
            std::string name = doc.name;
            if (doc.pages.size() > 1)
                name += " p" + std::to_string(i + 1);
            std::printf("%-34s %8zu %8zu %8zu %6.3f", name.c_str(), g4[i], j, generic.pages[i].size(), ratio);
            if (i == 0) {
                const double timeRatio = jTime / g4Time;
                std::printf(" %7.1f %7.1f %8.1f %7.1f %6.2f %6.2f", g4Time * 1e3, tiffTime * 1e3, jTime * 1e3,
                            genTime * 1e3, timeRatio, jTime / tiffTime);
                worstTime = std::max(worstTime, timeRatio);
                worstTiffTime = std::max(worstTiffTime, jTime / tiffTime);
            }
            std::printf("%s\n", KindNote(doc).c_str());
            worstSize = std::max(worstSize, ratio);
            allG4 += g4[i];
            allJ += j;
            bytes.Add(doc, g4[i], j);
            if (doc.kind == "text")
                worstTextSize = std::max(worstTextSize, ratio);
        }
        TResult r;
        for (std::size_t i = 0; i < doc.pages.size(); ++i)
            r.g4 += g4[i];
        r.jbig2 = pageBytes + out.globals.size();
        r.jTime = jTime;
        results.push_back(r);
        allG4Time += g4Time;
        allJTime += jTime;
        allTiffTime += tiffTime;
    }
    std::printf("\nall pages: G4 %zu B, JBIG2 %zu B (%.3f); G4 %.1f ms, libtiff G4 %.1f ms, JBIG2 %.1f ms (%.2fx "
                "ours, %.2fx libtiff's)\n",
                allG4, allJ, double(allJ) / double(allG4), allG4Time * 1e3, allTiffTime * 1e3, allJTime * 1e3,
                allJTime / allG4Time, allJTime / allTiffTime);
    std::printf("text pages: JBIG2 / G4 bytes %.3f overall, %.3f on the worst page (goal <= 0.5); printed music "
                "%.3f; text and music together %.3f\n",
                bytes.Text(), worstTextSize, bytes.Music(), bytes.TextAndMusic());
    std::printf("any page: worst JBIG2 / G4 bytes %.3f (goal <= 1)\n", worstSize);
    std::printf("time: worst JBIG2 / our G4 %.2f per document (goal <= 3), worst JBIG2 / libtiff G4 %.2f (goal <= 1)\n",
                worstTime, worstTiffTime);
    ComparePeers(docs, results, runs);
    return 0;
}

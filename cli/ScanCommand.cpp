#include "ScanCommand.h"

#include "SaveToPdf.h"
#include "TCleanupCliOutput.h"
#include "TExportStream.h"
#include "TOcrCliOutput.h"
#include "TOcrQueue.h"
#include "TOcrPage.h"
#include "TScanDevice.h"
#include "TScanInfo.h"
#include "TScanOptions.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <iostream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<TScanDevice*> gDevice{nullptr};
std::atomic<bool> gCancelled{false};

int Usage(const std::string& command, const std::string& message)
{
    std::cerr << "velmaro-cli: " << message << "\n"
              << "Try 'velmaro-cli " << command << " --help'.\n";
    return 2;
}

bool IsFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string PagesText(int n) { return std::to_string(n) + (n == 1 ? " page" : " pages"); }

// With --threads 2, pages are prepared and written on a second thread while
// the scanner delivers the next one: one page waits at most, so memory holds
// three pages whatever the count. A written page goes back to the scanning
// side to hold a later page. A failure while writing stops the scan at the
// next page and is thrown from there (and from Finish).
class TPageWriter {
public:
    // `grey`: the page's channels are equal (TScanDevice::LastPageGrey).
    using TWrite = std::function<void(TIEBitmap& page, bool grey)>;

    explicit TPageWriter(TWrite write) : FWrite(std::move(write)), FThread([this] { Run(); }) {}
    ~TPageWriter() { Finish(false); }

    // Called on the scanning thread with each page; may hand back a written
    // page in its place.
    void Put(TIEBitmap& page, bool grey)
    {
        std::unique_lock<std::mutex> lock(FMutex);
        FChanged.wait(lock, [this] { return !FFull || FError; });
        if (FError) std::rethrow_exception(FError);
        FPage = std::move(page);
        FGrey = grey;
        FFull = true;
        page = std::move(FSpare);
        FSpare = TIEBitmap();
        FChanged.notify_all();
    }

    // Waits for the last page to be written; rethrows a writing failure.
    void Finish(bool rethrow = true)
    {
        {
            std::lock_guard<std::mutex> lock(FMutex);
            FDone = true;
        }
        FChanged.notify_all();
        if (FThread.joinable()) FThread.join();
        if (rethrow && FError) std::rethrow_exception(std::exchange(FError, nullptr));
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(FMutex);
        while (true) {
            FChanged.wait(lock, [this] { return FFull || FDone; });
            if (!FFull) return;
            TIEBitmap page = std::move(FPage);
            FPage = TIEBitmap();
            const bool grey = FGrey;
            lock.unlock();
            std::exception_ptr error;
            try {
                FWrite(page, grey);
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            FFull = false;
            FSpare = std::move(page);
            if (error && !FError) FError = error;
            FChanged.notify_all();
            if (FError) return;
        }
    }

    TWrite FWrite;
    std::mutex FMutex;
    std::condition_variable FChanged;
    TIEBitmap FPage, FSpare;
    bool FFull = false, FDone = false, FGrey = false;
    std::exception_ptr FError;
    std::thread FThread;
};

} // namespace

void CancelScanFromSignal()
{
    gCancelled = true;
    if (TScanDevice* d = gDevice.load()) d->Cancel();
}

int RunDevices(const std::vector<std::string>& args)
{
    for (const std::string& a : args) {
        if (a == "--help") {
            std::cout << DevicesHelpText;
            return 0;
        }
        return Usage("devices", "devices takes no argument \"" + a + "\"");
    }
    const std::vector<TScanDeviceInfo> devices = TSaneLibrary::Devices();
    for (const TScanDeviceInfo& d : devices)
        std::cout << d.Name << '\t' << d.Vendor << '\t' << d.Model << '\t' << d.Type << '\n';
    if (devices.empty()) std::cerr << "velmaro-cli: SANE finds no scanner\n";
    return 0;
}

int RunScan(const std::vector<std::string>& args)
{
    TScanOptions o;
    std::string error;
    if (!ParseScanArgs(args, o, error)) return Usage("scan", error);
    if (o.Help) {
        std::cout << ScanHelpText();
        return 0;
    }
    if (!IsFolder(o.Output.Naming.Folder)) {
        std::cerr << "velmaro-cli: The output folder does not exist: " << o.Output.Naming.Folder << "\n";
        return 1;
    }

    TScanDevice device(o.Device);
    try {
        for (const std::string& note : device.ApplySettings(o.Scan)) std::cerr << "velmaro-cli: " << note << "\n";
    } catch (const EScanError& e) {
        // The command line asked for what this scanner does not take.
        std::cerr << "velmaro-cli: " << e.what() << "\n";
        return 2;
    }
    if (!o.DpiGiven && device.Resolution() > 0) o.Output.Settings.SaveDPI = device.Resolution();

    // The page edits of convert, as one page record for every scanned page.
    TScanInfo record;
    record.SetRotate(o.Output.Rotate);
    record.CropPos() = TRectangle(o.Output.CropX, o.Output.CropY, o.Output.CropWidth, o.Output.CropHeight);
    record.SetBrightness(o.Output.Brightness);
    record.SetContrast(o.Output.Contrast);
    record.SetContrastBrightnessZERRO(o.Output.Brightness != 0 || o.Output.Contrast != 0 ? 1 : 0);

    const bool tty = ::isatty(STDERR_FILENO);
    TExportCallbacks written;
    written.FileWritten = [tty](const std::string& path) {
        if (tty) std::fprintf(stderr, "\r\033[K");
        std::cout << path << std::endl;
    };
    TExportStream out(o.Output.Settings, o.Output.Naming, written, TExportStream::UnknownCount);

    // Recognition reads each page before it is made black and white, on one
    // engine per core while the scanner goes on; pages are written in order
    // as their words come back.
    const TExportSettings& settings = o.Output.Settings;
    std::unique_ptr<TOcrQueue> engines;
    if (!settings.OcrLanguages.empty() && FormatByExt(settings.SaveFileEXT)->Format == TSaveFormat::PDF)
        engines = std::make_unique<TOcrQueue>(settings.OcrLanguages);
    TOcrCliOutput ocr(o.Output.Sidecar);
    TExportCallbacks recognised;
    ocr.Attach(recognised);
    std::deque<bool> readAsIs; // of the pages with the engines
    const TOcrQueue::TGive writeRead = [&](const std::shared_ptr<const TIEBitmap>& read, TOcrPage text) {
        recognised.PageRecognised(text);
        const bool asIs = readAsIs.front();
        readAsIs.pop_front();
        if (asIs) {
            out.AddPage(*read, &text, true);
            return;
        }
        TIEBitmap page = *read;
        ApplyExportColour(page, settings);
        out.AddPage(page, &text, false);
    };
    TExportSettings beforeColour = settings;
    beforeColour.SaveColorPaper = ColorOptions()[ColorColor].Code;
    int recognisedPages = 0;
    // Clean-up on each page as it arrives, on the thread that writes it.
    std::unique_ptr<TCleanupSteps> cleanup;
    if (settings.Cleanup.Any()) cleanup = std::make_unique<TCleanupSteps>(settings.Cleanup);
    const TCleanupCliOutput cleanupOutput(tty);
    int cleanedPages = 0;

    // A page from a grey frame is its own grey conversion (the luminance
    // weights add up to one), and turning or cropping it keeps it grey: it
    // is written as it came instead of going once more over every pixel.
    const bool greyOutput = settings.SaveColorPaper == ColorOptions()[ColorGrey].Code;
    const bool keepsGrey = record.ContrastBrightnessZERRO() != 1 && !cleanup;
    auto write = [&](TIEBitmap& page, bool grey) {
        const bool asIs = grey && greyOutput && keepsGrey;
        const TCleanupReport cleaned =
            ApplyExportSteps(page, record, false, engines || asIs ? beforeColour : settings, cleanup.get());
        if (cleanup) cleanupOutput.Report("scanned page " + std::to_string(++cleanedPages), cleaned);
        if (cleaned.LeftOut) return;
        if (!engines) {
            out.AddPage(page, nullptr, asIs);
            return;
        }
        readAsIs.push_back(asIs);
        engines->Put(std::make_shared<const TIEBitmap>(std::move(page)), ++recognisedPages, writeRead);
    };
    std::unique_ptr<TPageWriter> writer;
    if (o.Output.Settings.Threads >= 2) writer = std::make_unique<TPageWriter>(write);

    int delivered = 0;
    TScanCallbacks cb;
    cb.Progress = [tty, &delivered](int, long long bytes, long long expected) {
        if (!tty) return;
        if (expected > 0)
            std::fprintf(stderr, "\rscanning page %d: %lld%%", delivered + 1, bytes * 100 / expected);
        else
            std::fprintf(stderr, "\rscanning page %d: %lld KiB", delivered + 1, bytes / 1024);
    };
    cb.Page = [&](TIEBitmap&& page) {
        const bool grey = device.LastPageGrey();
        if (writer)
            writer->Put(page, grey);
        else
            write(page, grey);
        ++delivered;
        if (o.SetAfterPage == delivered) device.SetOption(o.SetAfterName, o.SetAfterValue);
    };

    std::optional<EScanError> failure;
    bool cancelled = false;
    gDevice = &device;
    try {
        for (int run = 0; run < o.Repeat; ++run) {
            if (gCancelled) {
                cancelled = true;
                break;
            }
            if (run > 0 && ::isatty(STDIN_FILENO)) {
                std::cerr << "Load the next stack and press Enter (Ctrl-C ends the scan). ";
                std::string line;
                if (!std::getline(std::cin, line) || gCancelled) {
                    cancelled = true;
                    break;
                }
            }
            if (device.Acquire(cb).Cancelled || gCancelled) {
                cancelled = true;
                break;
            }
        }
    } catch (const EScanError& e) {
        failure = e;
    } catch (...) {
        gDevice = nullptr;
        throw; // a write failure: the unfinished document is dropped
    }
    gDevice = nullptr;
    // Pages cut short keep the words found so far, as the scan's pages are kept.
    if (engines && (cancelled || gCancelled)) engines->Cancel();
    if (writer) writer->Finish(); // the last page; a write failure ends here too
    if (engines) engines->Drain(writeRead);
    if (tty) std::fprintf(stderr, "\r\033[K");

    // What the scanner delivered before a fault or a cancel is saved.
    if (out.Pages() > 0) {
        out.Finish();
        ocr.Finish();
    }
    else
        out.Abandon();
    if (failure) {
        std::cerr << "velmaro-cli: error: " << failure->what();
        if (delivered > 0) std::cerr << "; the " << PagesText(delivered) << " scanned before it are saved";
        std::cerr << "\n";
        return 1;
    }
    if (cancelled) {
        std::cerr << "velmaro-cli: cancelled; " << (delivered > 0 ? PagesText(delivered) + " saved" : "nothing written")
                  << "\n";
        return 1;
    }
    return 0;
}

// velmaro-cli: the export without the window, for scripts and batch work.
#include "TCleanupCliOutput.h"
#include "TCliOption.h"
#include "TConvertOptions.h"

#include "ScanCommand.h"

#include "SaveToPdf.h"
#include "TLoadCancel.h"
#include "TOcrCliOutput.h"
#include "TPageLimits.h"
#include "TPageLoader.h"
#include "TScanInfoList.h"
#include "VelmaroError.h"

#include <QCoreApplication>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <pthread.h>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<bool> gInterrupted{false};
// Set by convert: the first signal may wait a second at most for the export
// to stop between pages.
std::atomic<bool> gStopWithinASecond{false};

// After the first signal of a convert: the export stops before its next
// page; a page that takes longer than a second is abandoned with the
// program. Output files have no name until they are complete (see
// TAtomicFile), so nothing of the unfinished one stays behind. Returns the
// signal when a second one comes within the second; else the program ends
// here, unless the export ended it first.
int WaitASecondThenStop(const sigset_t& set)
{
    timespec left{1, 0};
    for (;;) {
        timespec start{};
        clock_gettime(CLOCK_MONOTONIC, &start);
        const int sig = sigtimedwait(&set, nullptr, &left);
        if (sig > 0) return sig;
        if (errno == EAGAIN) break;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long spent = (now.tv_sec - start.tv_sec) * 1000000000LL + (now.tv_nsec - start.tv_nsec);
        const long long rest = left.tv_sec * 1000000000LL + left.tv_nsec - spent;
        if (rest <= 0) break;
        left = {time_t(rest / 1000000000LL), long(rest % 1000000000LL)};
    }
    static const char message[] = "velmaro-cli: cancelled in the middle of a page; its file is not written\n";
    (void)!::write(STDERR_FILENO, message, sizeof message - 1);
    std::_Exit(1);
}

// The first Ctrl-C (or SIGTERM) lets the file being written finish and stops
// there (a scan stops through sane_cancel and keeps its pages; a convert
// waits a second at most); a second one ends the program at once. The signals are taken by a thread of their own
// with sigwait, blocked everywhere else: a SANE backend may reset their
// handlers from its reader thread (the test backend does), which would
// otherwise turn the first SIGTERM into an abrupt end.
void WatchInterrupts()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set] {
        for (int count = 0;;) {
            int sig = 0;
            if (sigwait(&set, &sig) != 0) continue;
            if (++count == 1) {
                gInterrupted = true;
                CancelScanFromSignal();
                if (!gStopWithinASecond) continue;
                sig = WaitASecondThenStop(set);
            }
            std::signal(sig, SIG_DFL);
            sigset_t one;
            sigemptyset(&one);
            sigaddset(&one, sig);
            pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
            std::raise(sig);
            std::_Exit(128 + sig);
        }
    }).detach();
}

// Qt's image readers report damaged files through warnings on stderr; the
// reason reaches the user in our own error message instead.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    if (type == QtFatalMsg || std::getenv("VELMARO_DEBUG")) std::fprintf(stderr, "%s\n", qPrintable(msg));
}

std::string MainHelpText()
{
    return R"(Usage: velmaro-cli COMMAND [options]

Commands:
  convert     convert scanned pages to PDF, TIFF, JPEG or PNG files
  devices     list the scanners (name, vendor, model, type; tab-separated)
  scan        scan with a scanner and save the pages as convert would

velmaro-cli COMMAND )" + Opt(TOpt::Help) + " lists a command's options.\n";
}

int Usage(const std::string& message, const char* command = "convert")
{
    std::cerr << "velmaro-cli: " << message << "\n"
              << "Try 'velmaro-cli " << command << (*command ? " " : "") << Opt(TOpt::Help) << "'.\n";
    return 2;
}

bool IsFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int Convert(const std::vector<std::string>& args)
{
    TConvertOptions o;
    std::string error;
    if (!ParseConvertArgs(args, o, error)) return Usage(error);
    if (o.Help) {
        std::cout << ConvertHelpText();
        return 0;
    }
    if (o.OcrList) {
        TOcrCliOutput::ListLanguages(std::cout);
        return 0;
    }
    if (!IsFolder(o.Naming.Folder)) {
        std::cerr << "velmaro-cli: The output folder does not exist: " << o.Naming.Folder << "\n";
        return 1;
    }
    TPageLimits limits = TPageLimits::Current();
    if (o.MaxPixels > 0) limits.MaxPixels = o.MaxPixels;
    if (o.PageTimeout >= 0) limits.PageTimeoutSeconds = o.PageTimeout;
    TPageLimits::SetCurrent(limits);
    gStopWithinASecond = true;
    // A PDF page being rendered stops at the signal too, not only after it.
    TLoadCancel::Watch(&gInterrupted);

    // One page record per selected page, as the page list would hold them.
    TScanInfoList records;
    std::vector<int> tags;
    TPageLoader counter;
    for (const TConvertInput& in : o.Inputs) {
        const QString path = QString::fromStdString(in.Path);
        std::vector<int> pages = in.Pages;
        const int count = counter.PageCount(path);
        if (pages.empty())
            for (int p = 1; p <= count; ++p) pages.push_back(p);
        for (int p : pages) {
            if (p > count)
                throw EVelmaroError("there is no page " + std::to_string(p) + " (the file has " +
                                        std::to_string(count) + ")",
                                    in.Path);
            TScanInfo& r = records.AddNew();
            r.SetMultiPageFilePath(path);
            r.SetMultiPageFileIndex(p - 1);
            r.SetRotate(o.Rotate);
            r.CropPos() = TRectangle(o.CropX, o.CropY, o.CropWidth, o.CropHeight);
            r.SetBrightness(o.Brightness);
            r.SetContrast(o.Contrast);
            r.SetContrastBrightnessZERRO(o.Brightness != 0 || o.Contrast != 0 ? 1 : 0);
            tags.push_back(records.Count() - 1);
        }
    }
    counter.Close();

    const bool tty = ::isatty(STDERR_FILENO);
    TExportCallbacks cb;
    cb.Progress = [tty](int page, int total) {
        if (tty) std::fprintf(stderr, "\rpage %d of %d", page, total);
    };
    cb.Cancelled = [] { return gInterrupted.load(); };
    cb.FileWritten = [tty](const std::string& path) {
        if (tty) std::fprintf(stderr, "\r\033[K");
        std::cout << path << std::endl;
    };
    TOcrCliOutput ocr(o.Sidecar);
    if (!o.Settings.OcrLanguages.empty()) ocr.Attach(cb);
    const TCleanupCliOutput cleanup(tty);
    cb.PageCleaned = [&](int page, const TCleanupReport& report) {
        const TScanInfo& r = records.Items(tags[std::size_t(page - 1)]);
        cleanup.Report(r.MultiPageFilePath().toStdString() + " page " + std::to_string(r.MultiPageFileIndex() + 1),
                       report);
    };
    TExportResult result;
    try {
        result = SaveToPdf(records, tags, o.Settings, o.Naming, cb);
    } catch (...) {
        if (tty) std::fprintf(stderr, "\n");
        throw;
    }
    if (tty) std::fprintf(stderr, "\r\033[K");
    if (result.Cancelled) {
        std::cerr << "velmaro-cli: cancelled" << (result.Files.empty() ? "; nothing written" : "") << "\n";
        return 1;
    }
    ocr.Finish();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    WatchInterrupts(); // before any other thread starts, so all inherit the mask
    qInstallMessageHandler(QuietMessages);
    QCoreApplication app(argc, argv);

    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage("no command given", "");
    if (args[0] == Opt(TOpt::Help) || args[0] == "-h" || args[0] == "help") {
        std::cout << MainHelpText();
        return 0;
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    try {
        if (args[0] == "convert") return Convert(rest);
        if (args[0] == "devices") return RunDevices(rest);
        if (args[0] == "scan") return RunScan(rest);
        return Usage("unknown command \"" + args[0] + "\"", "");
    } catch (const EVelmaroError& e) {
        std::cerr << "velmaro-cli: error: " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "velmaro-cli: error: " << e.what() << "\n";
        return 1;
    }
}

#pragma once
// An open SANE device: its options, the settings of one scan, and the
// acquisition loop. Not thread-safe: one thread opens, sets and acquires;
// only Cancel may be called from any thread while Acquire runs (it calls
// sane_cancel, which SANE allows from another thread or a signal handler).
//
// SANE itself is initialised once per process by TSaneLibrary.
#include "EScanError.h"
#include "TScanOption.h"
#include "TScanSettings.h"

#include "TIEBitmap.h"

#include <sane/sane.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct TScanDeviceInfo {
    std::string Name;     // what sane_open takes ("test:0", "airscan:e0:...")
    std::string Vendor;
    std::string Model;
    std::string Type;
};

// sane_init once for the process (on first use) and sane_exit at exit.
class TSaneLibrary {
public:
    // The devices SANE finds now. Throws EScanError.
    static std::vector<TScanDeviceInfo> Devices();
    static void EnsureInitialised();
};

class TFrameAssembler;

struct TScanCallbacks {
    // Every page, in scan order, with its resolution set, as soon as it is
    // complete. Called on the thread that runs Acquire. A receiver that
    // keeps the page moves it away; what it leaves in the argument (for
    // instance a page written to a file and no longer needed) may hold the
    // next page.
    std::function<void(TIEBitmap&& page)> Page;
    // While a page is read: its number (from 1), the bytes read so far and
    // the bytes expected (0 when the height is unknown).
    std::function<void(int page, long long bytes, long long expected)> Progress;
};

struct TScanOutcome {
    int Pages = 0;           // pages delivered through TScanCallbacks::Page
    bool Cancelled = false;  // stopped by Cancel
};

class TScanDevice {
public:
    // Opens the device. Throws EScanError.
    explicit TScanDevice(const std::string& name);
    ~TScanDevice();
    TScanDevice(const TScanDevice&) = delete;
    TScanDevice& operator=(const TScanDevice&) = delete;

    const std::string& Name() const { return FName; }
    // The descriptors, read again after every change that asks for it.
    const std::vector<TScanOption>& Options() const { return FOptions; }

    // Current value of an option as text, as SetOption takes it (numbers
    // with a point, booleans yes/no, arrays with commas). Throws EScanError.
    std::string OptionText(const std::string& name) const;
    // Sets an option from text (scanimage's forms). An inactive or
    // read-only option, an unknown name or a value out of range or not in
    // the list is refused with EScanError naming the option.
    void SetOption(const std::string& name, const std::string& value);
    // Presses a button option.
    void PressButton(const std::string& name);

    // Applies a scan's settings: colour mode, resolution (the nearest the
    // device offers), source, area, then the named options. Returns notes
    // for the user, e.g. that 299 dpi was used for 300 dpi. Throws
    // EScanError (for instance when the colour mode is not offered).
    std::vector<std::string> ApplySettings(const TScanSettings& settings);
    // The resolution the device reports now (dpi), or 0.
    int Resolution() const;

    // Scans: one page from a flatbed, pages until the feeder is empty
    // (SANE_STATUS_NO_DOCS after the first page) from a feeder. Pages
    // delivered before an error stay delivered; the error is then thrown
    // as EScanError. No documents at the start of a feeder scan is an
    // error too.
    TScanOutcome Acquire(const TScanCallbacks& callbacks);
    // Asks a running Acquire to stop (any thread).
    void Cancel();
    // Asked from TScanCallbacks::Page: true when the page came from a grey
    // frame (8 or 16 bits), so its three channels are equal in every pixel
    // and a grey conversion would give it back unchanged.
    bool LastPageGrey() const;

private:
    void ReadOptions();
    bool FeederSelected() const;
    const TScanOption& Writable(const std::string& name) const;
    // Sets the option's value (one word per element, or a string buffer);
    // reads the options again when the backend asks for it.
    void Control(const TScanOption& o, void* value, const std::string& shown);
    // Sets a number, held within the option's range (geometry, resolution).
    // `round` < 0 rounds down to the option's steps, > 0 up, 0 to nearest.
    void SetNumber(const std::string& name, double value, int round = 0);
    // A numeric option's first value, or a negative number when it is
    // missing or inactive.
    double NumberValue(const char* name) const;
    // Reads one page (all its frames) into `page`.
    enum class TPageRead { Page, FeederEmpty, Cancelled };
    TPageRead ReadPage(int pageNo, bool feeder, const TScanCallbacks& callbacks, TFrameAssembler& assembler,
                       TIEBitmap& page);

    std::string FName;
    SANE_Handle FHandle = nullptr;
    std::vector<TScanOption> FOptions;
    // Ends the scan (sane_cancel), the device ready for the next.
    void EndScan();

    // Kept from one scan to the next with the last page's memory, so that a
    // run of feeder scans reuses one page buffer instead of leaving freed
    // ones in the heap.
    std::unique_ptr<TFrameAssembler> FAssembler;
    std::vector<uint8_t> FReadBuffer; // what sane_read fills, kept for every page
    std::atomic<bool> FCancel{false};
    std::atomic<bool> FFreshStart{false}; // a page started and no data read from it yet
};

/*
 * Wraps one open SANE device handle. It reads the handle's option descriptors into FOptions, sets
 * options from text or from numbers after checking them against each option's constraint, applies
 * a whole TScanSettings in a fixed order, and runs scans. Every option write goes through Writable
 * and then Control, which rebuilds FOptions when the backend asks for a reload. Acquire repeats
 * ReadPage, which drives sane_start, sane_get_parameters and sane_read through one shared
 * TFrameAssembler, passes each page to the callback and recycles it, and always ends with EndScan.
 * Cancel sets FCancel, which ReadPage checks after each blocking call.
 */
#include "TScanDevice.h"

#include "ScanCapabilities.h"
#include "TFrameAssembler.h"

#include <sane/saneopts.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <thread>
#include <cmath>
#include <cstring>

namespace {

std::string Lower(std::string s)
{
    // Lowercases byte by byte; the cast to unsigned char keeps tolower defined for bytes above
    // 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Numbers as text in the classic form whatever the locale: up to four
// decimals, trailing zeros dropped.
std::string NumberText(double v, bool integral)
{
    // to_chars ignores the locale, so the decimal separator is always a point.
    char buf[64];
    // Whole numbers round to the nearest; others get exactly four decimals, e.g. 25.4 becomes
    // "25.4000" and then "25.4".
    auto r = integral ? std::to_chars(buf, buf + sizeof buf, (long long)std::llround(v))
                      : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
    std::string s(buf, r.ptr);
    if (!integral && s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    // A tiny negative such as -0.00001 prints as "-0.0000", trims to "-0" and is shown as "0".
    return s == "-0" ? "0" : s;
}

// The text is taken by value, so trimming the spaces leaves the caller's copy alone.
bool ParseNumber(std::string text, double& v)
{
    while (!text.empty() && std::isspace((unsigned char)text.front())) text.erase(text.begin());
    while (!text.empty() && std::isspace((unsigned char)text.back())) text.pop_back();
    const char* b = text.data();
    const char* e = b + text.size();
    // from_chars takes no leading '+', so one is skipped here; a lone "+" then fails the empty
    // check.
    if (b != e && *b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, v);
    // The whole text must be consumed and finite, so "12abc", empty text, "inf" and "nan" are all
    // refused.
    return ec == std::errc() && p == e && b != e && std::isfinite(v);
}

std::string ListText(const std::vector<std::string>& items)
{
    std::string s;
    // Joins with '|', e.g. {"Color", "Gray"} gives "Color|Gray".
    for (const std::string& i : items) s += (s.empty() ? "" : "|") + i;
    return s;
}

// The unit suffix SetOption strips from a number; a unit with no text here means nothing is
// stripped.
const char* UnitText(SANE_Unit unit)
{
    switch (unit) {
    case SANE_UNIT_PIXEL:
        return "pel";
    case SANE_UNIT_BIT:
        return "bit";
    case SANE_UNIT_MM:
        return "mm";
    case SANE_UNIT_DPI:
        return "dpi";
    case SANE_UNIT_PERCENT:
        return "%";
    case SANE_UNIT_MICROSECOND:
        return "us";
    default:
        return "";
    }
}

std::string SourceWord(TScanSource s)
{
    switch (s) {
    case TScanSource::Flatbed:
        return "flatbed";
    case TScanSource::Feeder:
        return "document feeder";
    case TScanSource::Duplex:
        return "duplex document feeder";
    default:
        return "source";
    }
}

} // namespace

TScanDevice::TScanDevice(const std::string& name) : FName(name)
{
    TSaneLibrary::EnsureInitialised();
    // The status is checked before FHandle is used.
    const SANE_Status status = sane_open(name.c_str(), &FHandle);
    if (status != SANE_STATUS_GOOD) {
        // Nulled so that the destructor never touches a handle that was not opened.
        FHandle = nullptr;
        // Backends answer a name they do not know with "invalid argument":
        // to the user, that scanner cannot be reached.
        throw EScanError(status == SANE_STATUS_INVAL ? SANE_STATUS_IO_ERROR : status,
                         "cannot open the scanner " + Quoted(name) + ": " + sane_strstatus(status));
    }
    // A throwing constructor runs no destructor, so the handle is closed here before the exception
    // goes on.
    try {
        ReadOptions();
    } catch (...) {
        sane_close(FHandle);
        throw;
    }
}

TScanDevice::~TScanDevice()
{
    if (FHandle) {
        // Cancelling first ends any scan still running before the handle closes.
        sane_cancel(FHandle);
        sane_close(FHandle);
    }
}

void TScanDevice::ReadOptions()
{
    FOptions.clear();
    SANE_Int count = 0;
    // Option 0 holds the number of options, itself included, so descriptors run from 1 to count -
    // 1.
    const SANE_Status status = sane_control_option(FHandle, 0, SANE_ACTION_GET_VALUE, &count, nullptr);
    if (status != SANE_STATUS_GOOD)
        throw EScanError(status, "reading the options of " + Quoted(FName) + ": " + sane_strstatus(status));
    std::string group;
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(FHandle, i);
        // A missing descriptor leaves no entry, so an entry's position in FOptions need not equal
        // its Index.
        if (!d) continue;
        // Each group title is carried forward to the options after it, and to the group entry
        // itself.
        if (d->type == SANE_TYPE_GROUP) group = d->title ? d->title : "";
        FOptions.push_back(ScanOptionFrom(i, *d, group));
    }
}

const TScanOption& TScanDevice::Writable(const std::string& name) const
{
    const TScanOption* o = FindScanOption(FOptions, name);
    if (!o) throw EScanError(SANE_STATUS_INVAL, "the scanner " + Quoted(FName) + " has no option " + Quoted(name));
    if (!o->Active()) throw EScanError(SANE_STATUS_INVAL, "the option " + Quoted(name) + " is not active now");
    if (!o->Settable()) throw EScanError(SANE_STATUS_INVAL, "the option " + Quoted(name) + " cannot be set");
    return *o;
}

// value must point to a buffer laid out as the option's type needs; buttons pass null.
void TScanDevice::Control(const TScanOption& o, void* value, const std::string& shown)
{
    SANE_Int info = 0;
    const SANE_Status status = sane_control_option(FHandle, o.Index, SANE_ACTION_SET_VALUE, value, &info);
    if (status != SANE_STATUS_GOOD)
        throw EScanError(status,
                         "the option " + Quoted(o.Name) + " = " + Quoted(shown) + ": " + sane_strstatus(status));
    // A reload rebuilds FOptions, so any TScanOption reference taken before this call, o included,
    // must not be used after it.
    if (info & SANE_INFO_RELOAD_OPTIONS) ReadOptions();
}

std::string TScanDevice::OptionText(const std::string& name) const
{
    const TScanOption* o = FindScanOption(FOptions, name);
    if (!o) throw EScanError(SANE_STATUS_INVAL, "the scanner " + Quoted(FName) + " has no option " + Quoted(name));
    if (!o->Active()) throw EScanError(SANE_STATUS_INVAL, "the option " + Quoted(name) + " is not active now");
    // Buttons and groups hold no value, so their text is empty.
    if (o->Type == SANE_TYPE_BUTTON || o->Type == SANE_TYPE_GROUP) return {};
    // Whole words, at least one, plus a spare word. E.g. Size 10 gives 10 / 4 + 1 = 3 words, or 12
    // bytes.
    std::vector<SANE_Word> buf(std::size_t(std::max(o->Size, int(sizeof(SANE_Word)))) / sizeof(SANE_Word) + 1, 0);
    const SANE_Status status = sane_control_option(FHandle, o->Index, SANE_ACTION_GET_VALUE, buf.data(), nullptr);
    if (status != SANE_STATUS_GOOD)
        throw EScanError(status, "reading the option " + Quoted(name) + ": " + sane_strstatus(status));
    if (o->Type == SANE_TYPE_STRING) {
        const char* s = reinterpret_cast<const char*>(buf.data());
        // strnlen stops at Size, so a string the backend did not terminate is cut there.
        return std::string(s, strnlen(s, std::size_t(o->Size)));
    }
    std::string text;
    // Count() values are joined with commas: booleans as yes or no, fixed values with up to four
    // decimals, integers as whole numbers, e.g. "1.5,2".
    for (int i = 0; i < o->Count(); ++i) {
        if (i) text += ",";
        const SANE_Word w = buf[std::size_t(i)];
        if (o->Type == SANE_TYPE_BOOL)
            text += w ? "yes" : "no";
        else if (o->Type == SANE_TYPE_FIXED)
            text += NumberText(SANE_UNFIX(w), false);
        else
            text += NumberText(w, true);
    }
    return text;
}

void TScanDevice::SetOption(const std::string& name, const std::string& value)
{
    const TScanOption& o = Writable(name);
    // The lowercase copy is used for matching; the value as given is kept for messages.
    const std::string v = Lower(value);
    switch (o.Type) {
    case SANE_TYPE_BUTTON:
        PressButton(name);
        return;
    case SANE_TYPE_BOOL: {
        SANE_Bool b;
        if (v == "yes" || v == "true" || v == "on" || v == "1")
            b = SANE_TRUE;
        else if (v == "no" || v == "false" || v == "off" || v == "0")
            b = SANE_FALSE;
        else
            throw EScanError(SANE_STATUS_INVAL,
                             "the option " + Quoted(name) + " takes yes or no, not " + Quoted(value));
        Control(o, &b, value);
        return;
    }
    case SANE_TYPE_INT:
    case SANE_TYPE_FIXED: {
        const bool fixed = o.Type == SANE_TYPE_FIXED;
        std::vector<double> numbers;
        std::size_t start = 0;
        // The value is split at commas, and each item is parsed on its own.
        while (true) {
            // find returns npos for the last item, and min turns that into the end of the text.
            const std::size_t comma = std::min(value.find(',', start), value.size());
            double n = 0;
            std::string item = Lower(value.substr(start, comma - start));
            // scanimage takes a value with its option's unit after it ("210mm", "300dpi").
            const char* unit = UnitText(o.Unit);
            // A suffix is stripped only when something comes before it: "300dpi" becomes "300",
            // while "dpi" alone stays and fails to parse.
            if (*unit && item.size() > std::strlen(unit) &&
                item.compare(item.size() - std::strlen(unit), std::string::npos, unit) == 0)
                item.erase(item.size() - std::strlen(unit));
            // Integer options refuse fractions, so "1.5" is an error there.
            if (!ParseNumber(item, n) || (!fixed && n != std::floor(n)))
                throw EScanError(SANE_STATUS_INVAL, "the option " + Quoted(name) + " takes " +
                                                        (fixed ? "numbers" : "whole numbers") + ", not " +
                                                        Quoted(value));
            numbers.push_back(n);
            if (comma == value.size()) break;
            start = comma + 1;
        }
        const int count = std::max(o.Count(), 1);
        // One number fills every element of an array option, e.g. "128" for a count of 3 gives
        // 128,128,128.
        if (numbers.size() == 1 && count > 1) numbers.assign(std::size_t(count), numbers[0]);
        if (int(numbers.size()) != count)
            throw EScanError(SANE_STATUS_INVAL, "the option " + Quoted(name) + " takes " + std::to_string(count) +
                                                    " values, not " + std::to_string(numbers.size()));
        // Four decimals of text may stray that far from a fixed-point bound.
        const double slack = fixed ? 1e-4 : 0;
        std::vector<SANE_Word> words;
        for (double n : numbers) {
            // With a slack of 1e-4 on fixed values, text such as 215.9 for a bound stored as
            // 215.89999 is still accepted.
            if (o.Constraint == SANE_CONSTRAINT_RANGE && (n < o.Min - slack || n > o.Max + slack))
                throw EScanError(SANE_STATUS_INVAL, "the value " + NumberText(n, !fixed) + " of the option " +
                                                        Quoted(name) + " is out of its range " +
                                                        NumberText(o.Min, !fixed) + ".." + NumberText(o.Max, !fixed));
            if (o.Constraint == SANE_CONSTRAINT_WORD_LIST &&
                std::none_of(o.Words.begin(), o.Words.end(),
                             [&](double w) { return std::fabs(w - n) <= slack + 1e-9; })) {
                std::vector<std::string> allowed;
                for (double w : o.Words) allowed.push_back(NumberText(w, !fixed));
                throw EScanError(SANE_STATUS_INVAL, "the value " + NumberText(n, !fixed) + " of the option " +
                                                        Quoted(name) + " is not one of " + ListText(allowed));
            }
            // SANE_FIX scales by 65536 and truncates toward zero; integers convert exactly because
            // they were checked to be whole.
            SANE_Word w = fixed ? SANE_FIX(n) : SANE_Word(n);
            // A value accepted inside the slack but past a bound is sent as the bound itself.
            if (fixed && o.Constraint == SANE_CONSTRAINT_RANGE)
                w = std::clamp(w, SANE_Word(SANE_FIX(o.Min)), SANE_Word(SANE_FIX(o.Max)));
            words.push_back(w);
        }
        Control(o, words.data(), value);
        return;
    }
    case SANE_TYPE_STRING: {
        std::string chosen = value;
        // Matched without regard to case, and the device's own spelling is what gets sent.
        if (o.Constraint == SANE_CONSTRAINT_STRING_LIST) {
            auto it =
                std::find_if(o.Strings.begin(), o.Strings.end(), [&](const std::string& s) { return Lower(s) == v; });
            if (it == o.Strings.end())
                throw EScanError(SANE_STATUS_INVAL, Quoted(value) + " is not a value of the option " + Quoted(name) +
                                                        " (" + ListText(o.Strings) + ")");
            chosen = *it;
        }
        // Size includes the terminating NUL, so Size 8 takes at most 7 characters.
        if (int(chosen.size()) >= o.Size)
            throw EScanError(SANE_STATUS_INVAL, "the value of the option " + Quoted(name) + " is too long");
        std::vector<char> buf(std::size_t(o.Size), '\0');
        std::memcpy(buf.data(), chosen.data(), chosen.size());
        Control(o, buf.data(), chosen);
        return;
    }
    default:
        // Any other type, such as a group, takes no value.
        throw EScanError(SANE_STATUS_INVAL, "the option " + Quoted(name) + " takes no value");
    }
}

void TScanDevice::PressButton(const std::string& name)
{
    const TScanOption& o = Writable(name);
    if (o.Type != SANE_TYPE_BUTTON)
        throw EScanError(SANE_STATUS_INVAL, "the option " + Quoted(name) + " is not a button");
    // Control passes a null value, since SANE buttons carry none.
    Control(o, nullptr, name);
}

void TScanDevice::SetNumber(const std::string& name, double value, int round)
{
    const TScanOption& o = Writable(name);
    if (o.Type != SANE_TYPE_INT && o.Type != SANE_TYPE_FIXED)
        throw EScanError(SANE_STATUS_INVAL, "the option " + Quoted(name) + " is not a number");
    const bool fixed = o.Type == SANE_TYPE_FIXED;
    // Fixed values are rounded in units of 1/65536: 25.4 mm is 1664614.4 units, which floors to
    // 1664614.
    const double units = fixed ? value * (1 << SANE_FIXED_SCALE_SHIFT) : value;
    // The 1e-9 keeps float noise from moving a value a whole unit: 4.9999999999 floors to 5, and
    // 5.0000000001 ceils to 5.
    SANE_Word w = SANE_Word(round < 0   ? std::floor(units + 1e-9)
                            : round > 0 ? std::ceil(units - 1e-9)
                                        : std::round(units));
    if (o.Constraint == SANE_CONSTRAINT_RANGE)
        w = fixed ? std::clamp(w, SANE_Word(SANE_FIX(o.Min)), SANE_Word(SANE_FIX(o.Max)))
                  : std::clamp(w, SANE_Word(o.Min), SANE_Word(o.Max));
    // The same word goes into every element of an array option.
    std::vector<SANE_Word> words(std::size_t(std::max(o.Count(), 1)), w);
    Control(o, words.data(), NumberText(value, !fixed));
}

// Only the first element is read. Any missing, inactive or non-numeric option, or a failed read,
// gives -1, and callers treat values at or below 0 as absent.
double TScanDevice::NumberValue(const char* name) const
{
    const TScanOption* o = FindScanOption(FOptions, name);
    if (!o || !o->Active() || (o->Type != SANE_TYPE_INT && o->Type != SANE_TYPE_FIXED)) return -1;
    std::vector<SANE_Word> buf(std::size_t(std::max(o->Count(), 1)), 0);
    if (sane_control_option(FHandle, o->Index, SANE_ACTION_GET_VALUE, buf.data(), nullptr) != SANE_STATUS_GOOD)
        return -1;
    return o->Type == SANE_TYPE_FIXED ? SANE_UNFIX(buf[0]) : double(buf[0]);
}

// The shared resolution option first, then the x resolution, else 0.
int TScanDevice::Resolution() const
{
    const double r = NumberValue(SANE_NAME_SCAN_RESOLUTION);
    if (r > 0) return int(std::lround(r));
    const double x = NumberValue(SANE_NAME_SCAN_X_RESOLUTION);
    return x > 0 ? int(std::lround(x)) : 0;
}

// The order is source, mode and depth, resolution, area, then the settings' own options, so those
// last can override anything set before them. The returned notes tell where the device differs
// from what was asked.
std::vector<std::string> TScanDevice::ApplySettings(const TScanSettings& s)
{
    std::vector<std::string> notes;
    // The source first: a feeder may offer other resolutions and another
    // scan area than the flatbed.
    if (s.Source != TScanSource::Default) {
        const TSourceNames names = FindSources(FOptions);
        const std::string& source = s.Source == TScanSource::Flatbed  ? names.Flatbed
                                    : s.Source == TScanSource::Feeder ? names.Feeder
                                                                      : names.Duplex;
        if (source.empty())
            throw EScanError(SANE_STATUS_UNSUPPORTED,
                             "the scanner " + Quoted(FName) + " has no " + SourceWord(s.Source));
        SetOption(SANE_NAME_SCAN_SOURCE, source);
    }

    // The mode is chosen after the source is set, from the options as they stand after any reload.
    const std::optional<TModeChoice> mode = ChooseMode(FOptions, s.Color);
    if (!mode) {
        const char* what = s.Color == 0 ? "black and white" : s.Color == 1 ? "grey" : "colour";
        throw EScanError(SANE_STATUS_UNSUPPORTED,
                         std::string("the scanner ") + Quoted(FName) + " does not scan in " + what);
    }
    if (!mode->Mode.empty()) SetOption(SANE_NAME_SCAN_MODE, mode->Mode);
    if (mode->Depth > 0) SetNumber(SANE_NAME_BIT_DEPTH, mode->Depth);

    int dpi = s.Resolution;
    if (FindScanOption(FOptions, SANE_NAME_SCAN_RESOLUTION)) {
        // The device's nearest resolution is used and reported in a note when it differs.
        dpi = NearestResolution(FOptions, s.Resolution);
        SetNumber(SANE_NAME_SCAN_RESOLUTION, dpi);
        if (dpi != s.Resolution)
            notes.push_back("The scanner offers no " + std::to_string(s.Resolution) + " dpi; it scans at " +
                            std::to_string(dpi) + " dpi.");
    } else if (FindScanOption(FOptions, SANE_NAME_SCAN_X_RESOLUTION)) {
        // Separate x and y resolutions take the value as asked, without snapping to what the
        // device offers.
        SetNumber(SANE_NAME_SCAN_X_RESOLUTION, s.Resolution);
        if (FindScanOption(FOptions, SANE_NAME_SCAN_Y_RESOLUTION)) SetNumber(SANE_NAME_SCAN_Y_RESOLUTION, s.Resolution);
    }

    if (s.AreaEnabled) {
        // The snapped dpi is passed because geometry in pixel units depends on it.
        const std::optional<TDeviceArea> area = AreaToDevice(FOptions, s.Area, dpi);
        if (!area) {
            notes.push_back("The scanner cannot limit the scan area; it scans its whole area.");
        } else {
            // Rounded outwards, so the backend's own truncation of the
            // pixel count never loses the last column or line drawn.
            SetNumber(SANE_NAME_SCAN_TL_X, area->TlX, -1);
            SetNumber(SANE_NAME_SCAN_TL_Y, area->TlY, -1);
            SetNumber(SANE_NAME_SCAN_BR_X, area->BrX, +1);
            SetNumber(SANE_NAME_SCAN_BR_Y, area->BrY, +1);
        }
    }

    // Each is applied through SetOption, with its checks and any reload.
    for (const auto& [name, value] : s.Options) SetOption(name, value);
    return notes;
}

bool TScanDevice::FeederSelected() const
{
    const TScanOption* o = FindScanOption(FOptions, SANE_NAME_SCAN_SOURCE);
    if (!o || !o->Active() || o->Type != SANE_TYPE_STRING) return false;
    const std::string current = Lower(OptionText(SANE_NAME_SCAN_SOURCE));
    const TSourceNames names = FindSources(FOptions);
    // The current source counts as a feeder when it matches the found feeder or duplex name, or
    // contains "adf", "feeder" or "duplex" in any case.
    return (!names.Feeder.empty() && current == Lower(names.Feeder)) ||
           (!names.Duplex.empty() && current == Lower(names.Duplex)) || current.find("adf") != std::string::npos ||
           current.find("feeder") != std::string::npos || current.find("duplex") != std::string::npos;
}

void TScanDevice::EndScan()
{
    // A backend may end a page at its first read (a fault, an empty feeder)
    // while the reader thread it started for the page is still setting up.
    // The test backend stops that thread with an asynchronous cancel, which
    // can catch it inside the allocator and hang the program for good; a
    // moment's wait lets the thread reach its blocking write first.
    if (FFreshStart && !FCancel) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Cleared so that a later EndScan or Cancel does not wait again.
    FFreshStart = false;
    sane_cancel(FHandle);
}

void TScanDevice::Cancel()
{
    // Set before the wait and the cancel so that ReadPage's checks after each blocking call see
    // it.
    FCancel = true;
    // The same moment's wait as in EndScan when the page has only just
    // started (nanosleep is allowed in a signal handler too).
    if (FFreshStart) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Allowed from any thread and from a signal handler.
    sane_cancel(FHandle);
}

// Each pass of the loop is one frame: start, parameters, Begin, reads until EOF, then EndFrame.
// The loop ends when the assembler reports the page complete, after one frame for single pass or
// three for three pass.
TScanDevice::TPageRead TScanDevice::ReadPage(int pageNo, bool feeder, const TScanCallbacks& cb,
                                             TFrameAssembler& assembler, TIEBitmap& page)
{
    const std::string where = FName + ", page " + std::to_string(pageNo);
    // fail always throws; its TPageRead return type only lets each branch write return fail(...).
    auto fail = [&](SANE_Status status) -> TPageRead {
        throw EScanError(status, where + ": " + sane_strstatus(status));
    };
    std::vector<uint8_t>& buf = FReadBuffer;
    // The 128 KiB read buffer is allocated once and kept in FReadBuffer across pages and scans.
    if (buf.empty()) buf.resize(128 * 1024);
    long long pageBytes = 0;
    for (bool first = true;; first = false) {
        if (FCancel) return TPageRead::Cancelled;
        SANE_Status status = sane_start(FHandle);
        if (FCancel) return TPageRead::Cancelled;
        if (status == SANE_STATUS_CANCELLED) return TPageRead::Cancelled;
        // An empty feeder ends a feeder scan once it has given a page.
        if (status == SANE_STATUS_NO_DOCS && first && feeder && pageNo > 1) return TPageRead::FeederEmpty;
        if (status != SANE_STATUS_GOOD) return fail(status);
        // Marks a page that has just started, for the wait in EndScan and Cancel.
        FFreshStart = true;

        SANE_Parameters p;
        status = sane_get_parameters(FHandle, &p);
        if (status != SANE_STATUS_GOOD) return fail(status);
        try {
            assembler.Begin(p);
        } catch (const EScanError& e) {
            // The assembler's message is rethrown with the device and page in front of it.
            throw EScanError(e.Status(), where + ": " + e.Detail());
        }
        const long long expected = assembler.ExpectedBytes();
        long long frameBytes = 0;
        while (true) {
            SANE_Int n = 0;
            status = sane_read(FHandle, buf.data(), SANE_Int(buf.size()), &n);
            if (FCancel) return TPageRead::Cancelled;
            if (status == SANE_STATUS_EOF) break;
            if (status == SANE_STATUS_CANCELLED) return TPageRead::Cancelled;
            // Some backends say the feeder is empty at the first read, not at the start.
            if (status == SANE_STATUS_NO_DOCS && first && frameBytes == 0 && feeder && pageNo > 1)
                return TPageRead::FeederEmpty;
            if (status != SANE_STATUS_GOOD) return fail(status);
            // A read that gives no bytes is simply repeated.
            if (n <= 0) continue;
            // Bytes arrived, so the page is under way and EndScan need not wait.
            FFreshStart = false;
            try {
                assembler.Feed(buf.data(), std::size_t(n));
            } catch (const EScanError& e) {
                throw EScanError(e.Status(), where + ": " + e.Detail());
            }
            frameBytes += n;
            pageBytes += n;
            // Progress gets the page's running total and the current frame's expected bytes (0
            // when unknown).
            if (cb.Progress) cb.Progress(pageNo, pageBytes, expected);
        }
        try {
            assembler.EndFrame();
        } catch (const EScanError& e) {
            throw EScanError(e.Status(), where + ": " + e.Detail());
        }
        if (assembler.PageComplete()) break;
    }
    const int dpi = Resolution();
    const double y = NumberValue(SANE_NAME_SCAN_Y_RESOLUTION);
    // The y resolution when the device reports one, else the same as x.
    page = assembler.Finish(dpi, y > 0 ? int(std::lround(y)) : dpi);
    return TPageRead::Page;
}

bool TScanDevice::LastPageGrey() const { return FAssembler && FAssembler->LastPageGrey(); }

TScanOutcome TScanDevice::Acquire(const TScanCallbacks& callbacks)
{
    // Clears a cancel left by an earlier scan.
    FCancel = false;
    TScanOutcome outcome;
    // Decided once, from the source selected when the scan starts.
    const bool feeder = FeederSelected();
    if (!FAssembler) FAssembler = std::make_unique<TFrameAssembler>();
    TFrameAssembler& assembler = *FAssembler;
    assembler.Abandon(); // what a failed or cancelled scan left half-built
    try {
        while (true) {
            TIEBitmap page;
            // Pages are numbered from 1.
            const TPageRead read = ReadPage(outcome.Pages + 1, feeder, callbacks, assembler, page);
            if (read == TPageRead::Cancelled) {
                outcome.Cancelled = true;
                break;
            }
            if (read == TPageRead::FeederEmpty) break;
            ++outcome.Pages;
            // The page is moved to the callback; whatever the callback leaves in it is offered
            // back to the assembler for reuse.
            if (callbacks.Page) callbacks.Page(std::move(page));
            assembler.Recycle(std::move(page));
            // A flatbed scan takes exactly one page.
            if (!feeder) break;
        }
    } catch (const EScanError&) {
        // The device is left ready for the next scan; the pages before stay
        // with the caller. A fault that a cancel provoked is the cancel.
        EndScan();
        // EndScan runs first, so the device is ready again whichever way the scan ends.
        if (FCancel) {
            outcome.Cancelled = true;
            return outcome;
        }
        throw;
    } catch (...) {
        EndScan();
        throw;
    }
    EndScan();
    return outcome;
}

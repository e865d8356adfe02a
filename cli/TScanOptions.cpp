#include "TScanOptions.h"

#include "ArgText.h"
#include "OutputOptions.h"
#include "TCliOption.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <thread>

namespace {

std::string ScanHead()
{
    return "Usage: velmaro-cli scan " + Opt(TOpt::Device) + " NAME [scan options] " + Opt(TOpt::OutputFolder) +
           " DIR " + Opt(TOpt::Name) + R"( BASE [output options]

Scans with a SANE scanner and saves the pages as convert would, in one
command. Pages are written as they arrive, so memory stays the same however
many pages the feeder delivers. A one-file document is named when the scan
has ended (its name may carry the page count).

Scan options:
)" + HelpItem(Opt(TOpt::Device) + " NAME", "the scanner, as velmaro-cli devices lists it (test:0, airscan:e0:...)") +
           HelpItem(Opt(TOpt::Source) + " flatbed|adf|duplex",
                    "the scanner's source of that kind (found by its names:\n"
                    "\"Flatbed\", \"ADF\", \"Automatic Document Feeder\", \"ADF Duplex\", ...);\n"
                    "default: the scanner's current source. From a feeder,\n"
                    "pages are scanned until it is empty.") +
           HelpItem(Opt(TOpt::Resolution) + " DPI", "(default 200); a scanner without it uses the nearest it offers") +
           HelpItem(Opt(TOpt::Mode) + " bw|grey|color", "(default grey); bw is the scanner's line-art mode, or grey\n"
                                                        "at 1 bit") +
           HelpItem(Opt(TOpt::Area) + " X,Y,W,H", "scan area in millimetres from the bed's top-left corner\n"
                                                  "(default: the scanner's own)") +
           HelpItem(Opt(TOpt::Option) + " NAME=VALUE",
                    "any device option, as scanimage takes them: numbers (lists\n"
                    "with commas), yes/no, or one of the option's values; applied\n"
                    "after the above, in the order given; repeatable") +
           HelpItem(Opt(TOpt::Repeat) + " N", "scan N times in a row into the same output: a stack taller\n"
                                              "than the feeder (when the input is a terminal, asks to load\n"
                                              "the next stack before each further scan)") +
           HelpItem(Opt(TOpt::SetAfter) + " PAGE:NAME=VALUE",
                    "set a device option once page PAGE has arrived; for trying\n"
                    "a front end's error handling with SANE's test backend\n"
                    "(read-return-value=SANE_STATUS_JAMMED)") +
           "\n";
}

std::string ScanTail()
{
    return HelpItem(Opt(TOpt::Threads) + " 1|2", "2 prepares and writes each page on a second core while the\n"
                                                 "scanner delivers the next; holds two more pages in memory\n"
                                                 "(default 2 on a machine of two or more cores, else 1)") +
           HelpItem(Opt(TOpt::Help), "this text") + "\nThe output colour (" + Opt(TOpt::Color) + ") follows " +
           Opt(TOpt::Mode) + " unless given, and the resolution\nwritten into TIFF, JPEG and PNG files (" +
           Opt(TOpt::Dpi) + ") the one scanned at. " + Opt(TOpt::PageCount) + R"( needs
one PDF or TIFF file (per-page files are written before the count is known).

Prints the path of every file written. Exit status: 0 success; 1 a scanner
or file error (the program's words, then SANE's text), or a cancel (Ctrl-C,
SIGTERM: the scan stops through sane_cancel); pages delivered before it are
saved all the same (one document of them in one-file mode); 2 usage errors,
and settings the scanner refuses (an unknown option, a value out of range or
not in its list: the message names the option).
)";
}

bool ParseDouble(const std::string& text, double& value)
{
    const char* b = text.data();
    const char* e = b + text.size();
    if (b != e && *b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, value);
    return ec == std::errc() && p == e && b != e && std::isfinite(value);
}

bool SplitOption(const std::string& text, std::string& name, std::string& value)
{
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    name = text.substr(0, eq);
    value = text.substr(eq + 1);
    return true;
}

} // namespace

const char* const DevicesHelpText = R"(Usage: velmaro-cli devices

Lists the scanners SANE finds, one a line: name, vendor, model and type,
separated by tabs. The name is what scan --device takes. A USB or network
scanner needs its SANE backend (eSCL and WSD network scanners: sane-airscan);
SANE_CONFIG_DIR chooses another SANE configuration (a dll.conf naming the
backends), for instance one with only the test backend.
Exit status: 0 (also when there are none), 1 when SANE fails.
)";

std::string ScanHelpText() { return ScanHead() + OutputHelpText() + ScanTail(); }

bool ParseScanArgs(const std::vector<std::string>& args, TScanOptions& o, std::string& error)
{
    auto fail = [&](const std::string& msg) {
        error = msg;
        return false;
    };
    std::vector<std::string> rest;
    int outputColor = ColorGrey;
    bool haveDevice = false, haveColor = false, haveThreads = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (arg == Opt(TOpt::Help)) {
            o.Help = true;
            continue;
        }
        std::string value;
        bool inlineValue = false;
        if (arg.compare(0, 2, "--") == 0) {
            if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                inlineValue = true;
            }
        }
        const TCliOption* known = FindCliOption(arg);
        if (!known || known->Scope != TOptScope::Scan) {
            // The output options and anything unknown: the output part's parser takes them.
            if (known && known->Id == TOpt::Color) haveColor = true;
            if (known && known->Id == TOpt::Dpi) o.DpiGiven = true;
            if (known && known->Id == TOpt::Threads) haveThreads = true;
            rest.push_back(args[i]);
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) return fail(arg + " needs a value");
            value = args[++i];
        }
        const std::string v = Lower(value);
        switch (known->Id) {
        case TOpt::Device:
            if (value.empty()) return fail(arg + " needs a scanner's name (velmaro-cli devices lists them)");
            o.Device = value;
            haveDevice = true;
            break;
        case TOpt::Source:
            if (v == "flatbed")
                o.Scan.Source = TScanSource::Flatbed;
            else if (v == "adf" || v == "feeder")
                o.Scan.Source = TScanSource::Feeder;
            else if (v == "duplex")
                o.Scan.Source = TScanSource::Duplex;
            else
                return fail(arg + " must be flatbed, adf or duplex, not \"" + value + "\"");
            break;
        case TOpt::Resolution:
            if (!ParseInt(value, o.Scan.Resolution) || o.Scan.Resolution < 1 || o.Scan.Resolution > 19200)
                return fail(arg + " must be a number of dots per inch, 1 to 19200");
            break;
        case TOpt::Mode:
            if (v == "bw")
                o.Scan.Color = 0;
            else if (v == "grey" || v == "gray")
                o.Scan.Color = 1;
            else if (v == "color" || v == "colour")
                o.Scan.Color = 3;
            else
                return fail(arg + " must be bw, grey or color, not \"" + value + "\"");
            // The output keeps this colour unless told otherwise.
            outputColor = o.Scan.Color == 0 ? ColorBW : o.Scan.Color == 1 ? ColorGrey : ColorColor;
            break;
        case TOpt::Area: {
            double a[4];
            std::size_t start = 0;
            for (int k = 0; k < 4; ++k) {
                const std::size_t comma = k < 3 ? value.find(',', start) : value.size();
                if (comma == std::string::npos || !ParseDouble(value.substr(start, comma - start), a[k]))
                    return fail(arg + " needs X,Y,W,H in millimetres");
                start = comma + 1;
            }
            if (a[0] < 0 || a[1] < 0 || a[2] <= 0 || a[3] <= 0)
                return fail(arg + " needs X and Y from 0 and a positive width and height");
            o.Scan.AreaEnabled = true;
            o.Scan.Area = {a[0] / 25.4, a[1] / 25.4, a[2] / 25.4, a[3] / 25.4};
            break;
        }
        case TOpt::Option: {
            std::string name, val;
            if (!SplitOption(value, name, val)) return fail(arg + " needs NAME=VALUE, not \"" + value + "\"");
            o.Scan.Options.emplace_back(name, val);
            break;
        }
        case TOpt::Repeat:
            if (!ParseInt(value, o.Repeat) || o.Repeat < 1 || o.Repeat > 10000)
                return fail(arg + " must be 1 to 10000");
            break;
        case TOpt::SetAfter: {
            const std::size_t colon = value.find(':');
            if (colon == std::string::npos || !ParseInt(value.substr(0, colon), o.SetAfterPage) || o.SetAfterPage < 1 ||
                !SplitOption(value.substr(colon + 1), o.SetAfterName, o.SetAfterValue))
                return fail(arg + " needs PAGE:NAME=VALUE, not \"" + value + "\"");
            break;
        }
        default: // the output options, passed on above
            break;
        }
    }
    if (o.Help) return true;
    if (!haveDevice) return fail(Opt(TOpt::Device) + " is required (velmaro-cli devices lists the scanners)");
    if (!haveColor) {
        rest.push_back(Opt(TOpt::Color));
        rest.push_back(ColorOption(outputColor)->CliWord);
    }
    // Pages are written while the scanner delivers the next wherever there is
    // a second core: the feeder need not wait for each page's file.
    if (!haveThreads) {
        rest.push_back(Opt(TOpt::Threads));
        rest.push_back(std::thread::hardware_concurrency() >= 2 ? "2" : "1");
    }
    if (!ParseConvertArgs(rest, o.Output, error, false)) return false;
    const TExportSettings& out = o.Output.Settings;
    const TFormatOption* format = FormatByExt(out.SaveFileEXT);
    const bool oneFile = out.SaveMultiPage && format && format->OneFile;
    if (o.Output.Naming.Name.UseNumberPages && !oneFile)
        return fail(Opt(TOpt::PageCount) +
                    " needs one PDF or TIFF file: per-page files are written before the page count is known");
    return true;
}

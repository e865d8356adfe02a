/*
 * Builds the help text of convert and turns its arguments into a TConvertOptions, including the
 * TExportSettings that the save code reads. The help is built from the same format, colour,
 * compression, paper and DPI lists the parser checks against, and it shows the same default
 * constants the parser starts from, so help and behaviour agree. ParseConvertArgs reads the
 * arguments left to right into locals and the options. It then checks the required options and the
 * compression against the final format and colour, and only then writes the export settings. With
 * takesInputs false it parses only the output options, and OutputHelpText gives the matching help.
 */
#include "TConvertOptions.h"

#include "ArgText.h"
#include "FileNaming.h"
#include "OutputOptions.h"
#include "TCliOption.h"
#include "TIOPDFPaperSize.h"
#include "TOcrLanguages.h"
#include "VelmaroError.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sys/stat.h>

namespace {

// The defaults are those of a first start of the program.
constexpr TSaveFormat DefaultFormat = TSaveFormat::PDF;
// An index into ColorOptions(), the same form Color() and the TIFF colour setting take.
constexpr int DefaultColor = ColorGrey;
constexpr int DefaultThreshold = 172;
constexpr int DefaultQuality = 1;
constexpr TIOPDFPaperSize DefaultPaper = iepAuto;
// The compression when none is given: Group 4 for black-and-white, else JPEG.
const char* DefaultCompression(int color) { return color == ColorBW ? "g4" : "jpeg"; }

// The values of --blank and --bw, the default first.
template <typename T>
struct TWord {
    const char* Word;
    T Value;
};
// Words(kBlankWords) gives the words in table order, "keep, flag, skip", for the help and the
// error messages.
constexpr TWord<TBlankMode> kBlankWords[] = {
    {"keep", TBlankMode::Keep}, {"flag", TBlankMode::Flag}, {"skip", TBlankMode::Skip}};
constexpr TWord<TBlackWhiteMethod> kBlackWhiteWords[] = {
    {"threshold", TBlackWhiteMethod::Threshold}, {"adaptive", TBlackWhiteMethod::Adaptive}};

// Taking the array by reference lets N be deduced. The table's order is kept, so the help lists
// the default first.
template <typename T, std::size_t N>
std::vector<std::string> Words(const TWord<T> (&table)[N])
{
    std::vector<std::string> words;
    for (const TWord<T>& w : table) words.push_back(w.Word);
    return words;
}

// The value of a word of the table; false when it is not one of them.
template <typename T, std::size_t N>
bool FromWord(const TWord<T> (&table)[N], const std::string& word, T& value)
{
    // Compares against the word as given. The parser passes the lower-cased value, which is what
    // makes these words case-insensitive. On no match, value is left as it was.
    for (const TWord<T>& w : table)
        if (word == w.Word) {
            value = w.Value;
            return true;
        }
    return false;
}

// The command-line words of the lists, in their order.
std::vector<std::string> FormatWords()
{
    std::vector<std::string> words;
    for (const TFormatOption& f : FormatOptions()) words.push_back(f.CliWord);
    return words;
}

std::vector<std::string> ColorWords()
{
    std::vector<std::string> words;
    for (const TColorOption& c : ColorOptions()) words.push_back(c.CliWord);
    return words;
}

std::vector<std::string> CompressionWords(TSaveFormat format, int color)
{
    std::vector<std::string> words;
    // CompressionsFor yields pointers into the compression list that apply to this format and
    // colour.
    for (const TCompressionOption* c : CompressionsFor(format, color)) words.push_back(c->CliWord);
    return words;
}

// Every compression word of any format and colour, in order of appearance.
// The black-and-white compressions: TIFF's, then those only PDF offers.
std::string BilevelCompressionHelp()
{
    // Example: if TIFF offers A and B for black-and-white and PDF offers A, B and C, the text is
    // "A, B, C (PDF only)". If PDF adds nothing, the "(PDF only)" part is omitted.
    const std::vector<std::string> tiff = CompressionWords(TSaveFormat::TIFF, ColorBW);
    std::vector<std::string> pdfOnly;
    for (const std::string& w : CompressionWords(TSaveFormat::PDF, ColorBW))
        if (std::find(tiff.begin(), tiff.end(), w) == tiff.end())
            pdfOnly.push_back(w);
    return JoinComma(tiff) + (pdfOnly.empty() ? std::string() : ", " + JoinComma(pdfOnly) + " (PDF only)");
}

// The union over every format and every colour index from 0 to OutputColorCount - 1, keeping each
// word's first appearance. The parser uses this list only for a first check; the word is matched
// against the chosen format and colour after all arguments are read.
std::vector<std::string> AllCompressionWords()
{
    std::vector<std::string> words;
    for (const TFormatOption& f : FormatOptions())
        for (int color = 0; color < OutputColorCount; ++color)
            for (const std::string& w : CompressionWords(f.Format, color))
                if (std::find(words.begin(), words.end(), w) == words.end()) words.push_back(w);
    return words;
}

std::vector<std::string> DpiWords()
{
    std::vector<std::string> words;
    for (int dpi : DpiValues()) words.push_back(std::to_string(dpi));
    return words;
}

// Paper names as the shell takes them: quoted when they hold a blank.
std::vector<std::string> PaperWords()
{
    std::vector<std::string> words;
    for (const TIOPDFPaperSizeInfo& p : PDFPaperSizes()) {
        const std::string name = p.Name;
        // Example: a size named "A B" becomes "\"A B\"" in the help, so it can be copied into a
        // shell as one argument.
        words.push_back(name.find(' ') == std::string::npos ? name : "\"" + name + "\"");
    }
    return words;
}

// The index must be a valid ColorOptions() index; the Color* constants used in this file are.
std::string Color(int index) { return ColorOptions()[std::size_t(index)].CliWord; }

std::string ConvertHead()
{
    // Option names come from Opt, so the usage line follows the table.
    return "Usage: velmaro-cli convert [options] INPUT... " + Opt(TOpt::OutputFolder) + " DIR " + Opt(TOpt::Name) +
           R"( BASE

Converts scanned pages to PDF, TIFF, JPEG or PNG files, applying the same page
edits and colour modes as the program's Save command.

Inputs:
  INPUT                   an image, TIFF or PDF file; every page is taken.
  INPUT:PAGES             selected pages, counted from 1: doc.pdf:2-4, fax.tif:1,3
                          (a file whose own name has such an ending is taken whole)

)";
}

std::string OutputOptions()
{
    // The value lists stand in a column of their own.
    const std::size_t lists = 45;
    const std::string bw = Color(ColorBW);
    // Every default in this text is read from the constants ParseConvertArgs starts from, so
    // changing a default changes the help too.
    return "Output:\n" + HelpItem(Opt(TOpt::OutputFolder) + " DIR", "folder for the files (must exist)") +
           HelpItem(Opt(TOpt::Name) + " BASE", "base file name; its last number is the counter, which\n"
                                               "advances after every file (\"scan09\" -> \"scan10\")") +
           HelpItem(Opt(TOpt::Format) + " " + JoinBar(FormatWords()),
                    "(default " + std::string(FormatOption(DefaultFormat).CliWord) + ")", lists) +
           HelpItem(Opt(TOpt::Color) + " " + JoinBar(ColorWords()), "(default " + Color(DefaultColor) + ")", lists) +
           HelpItem(Opt(TOpt::Threshold) + " 0-255",
                    "black-and-white threshold (default " + std::to_string(DefaultThreshold) + ")") +
           HelpItem(Opt(TOpt::Compression) + " " + JoinBar(AllCompressionWords()),
                    "PDF and TIFF; " + bw + ": " + BilevelCompressionHelp() + ";\n" +
                        Color(ColorGrey) + " and " + Color(ColorColor) + ": " +
                        JoinComma(CompressionWords(TSaveFormat::PDF, ColorGrey)) + " (default " +
                        DefaultCompression(ColorGrey) + ", " + DefaultCompression(ColorBW) + " for " + bw + ")",
                    lists) +
           HelpItem(Opt(TOpt::Paper) + " " + JoinBar(PaperWords()),
                    "PDF page size (default " + PDFPaperSizeName(DefaultPaper) + ": sized from the image)") +
           HelpItem(Opt(TOpt::Dpi) + " " + JoinBar(DpiWords()),
                    "TIFF, JPEG, PNG resolution (default " + std::to_string(DpiValues()[DefaultDpiIndex]) + ")",
                    lists) +
           HelpItem(Opt(TOpt::Quality) + " 0-" + std::to_string(JpegQualityCount - 1),
                    "JPEG quality: 0 best ... " + std::to_string(JpegQualityCount - 1) + " lowest (default " +
                        std::to_string(DefaultQuality) + ")") +
           HelpItem(Opt(TOpt::OneFile), "all pages in one PDF or TIFF file (default)") +
           HelpItem(Opt(TOpt::PerPage), "one file per page (always so for JPEG and PNG)") +
           HelpItem(Opt(TOpt::DateTime), "add \"_ddmmyy_hhmm\" to the name") +
           HelpItem(Opt(TOpt::PageCount), "add \"_N WORD\" (the number of pages) to the name") +
           HelpItem(Opt(TOpt::PageWord) + " WORD", "the word after the page count (default \"pages\")") +
           "\nPage edits, applied to every page:\n" +
           HelpItem(Opt(TOpt::Rotate) + " 0|90|180|270", "counter-clockwise") +
           HelpItem(Opt(TOpt::Crop) + " X,Y,W,H", "cut each page (after turning) to this frame; outside is white") +
           HelpItem(Opt(TOpt::Brightness) + " N", "-100 to 512") + HelpItem(Opt(TOpt::Contrast) + " N", "-100 to 100") +
           HelpItem(Opt(TOpt::Ocr) + " LANG[+LANG...]", "PDF only: recognise the text (eng, deu, ...) and make\n"
                                                       "it searchable") +
           HelpItem(Opt(TOpt::OcrList), "list the installed recognition languages and stop") +
           HelpItem(Opt(TOpt::Sidecar) + " FILE", "with " + Opt(TOpt::Ocr) + ": write the recognised text there too") +
           "\nClean-up, applied to every page after the page edits (all off by default):\n" +
           HelpItem(Opt(TOpt::Deskew), "turn a skewed text page straight (up to 15 degrees)") +
           HelpItem(Opt(TOpt::Upright), "turn a page of sideways or upside-down text upright") +
           HelpItem(Opt(TOpt::Blank) + " " + JoinBar(Words(kBlankWords)),
                    "blank pages: keep them unjudged (default); flag: name them\n"
                    "on standard error and keep them; skip: name them there and\n"
                    "leave them out") +
           HelpItem(Opt(TOpt::BlackWhite) + " " + JoinBar(Words(kBlackWhiteWords)),
                    "how " + bw + " is made: one threshold for the page (default),\n"
                    "or adaptive: a local threshold that keeps text on coloured\n"
                    "or unevenly lit paper (" + Opt(TOpt::Threshold) + " is then unused)") +
           "\n";
}

std::string ConvertTail()
{
    return HelpItem(Opt(TOpt::MaxPixels) + " N", "refuse a page of more than N pixels (width x height;\n"
                                                 "default 600000000); no side may pass 40000 pixels") +
           HelpItem(Opt(TOpt::PageTimeout) + " SECONDS", "give up rendering a PDF page after this long\n"
                                                         "(default 60; 0: no limit)") +
           HelpItem(Opt(TOpt::Threads) + " 1|2", "2 prepares the next page on a second core while one is\n"
                                                 "written; holds two more pages in memory (default 1)") +
           HelpItem(Opt(TOpt::Help), "this text") + R"(
Values are matched without regard to case. Prints the path of every file
written. Exit status: 0 success, 1 error, 2 usage error.
)";
}

} // namespace

// Convert's usage and inputs, then the shared output options, then the convert-only limits and
// closing notes.
std::string ConvertHelpText() { return ConvertHead() + OutputOptions() + ConvertTail(); }

// Only the shared middle part, without convert's usage, inputs and page limits.
std::string OutputHelpText() { return OutputOptions(); }

namespace {

bool IsFile(const std::string& path)
{
    struct stat st;
    // True only for an existing regular file. A directory or a failed stat counts as not a file.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ParseInput(const std::string& arg, TConvertInput& input, std::string& error)
{
    // Starts as the whole argument with no page selection. This is also the result when neither
    // form names a file.
    input = {arg, {}};
    // A whole argument that names a file wins, so a file whose own name ends in ":2" is read
    // whole.
    if (IsFile(arg)) return true;
    const std::size_t colon = arg.rfind(':');
    // The split is at the last colon. A colon in first place would leave an empty path, so it is
    // not split.
    if (colon != std::string::npos && colon > 0) {
        const std::string path = arg.substr(0, colon);
        const std::string pages = arg.substr(colon + 1);
        // Example: "doc.pdf:2-4" with doc.pdf present gives Path "doc.pdf" and Pages 2, 3, 4. If
        // doc.pdf is absent, the argument is kept whole.
        if (IsFile(path)) {
            if (!ParsePageList(pages, input.Pages)) {
                error = "invalid page selection \"" + pages + "\" in " + arg + " (use pages from 1: 2-4 or 1,3)";
                return false;
            }
            input.Path = path;
            return true;
        }
    }
    return true; // a missing file is reported when it is read, naming it
}

} // namespace

// Items are separated by commas. Each is a page or a range a-b with a at least 1 and b not below
// a. Pages are appended in the order given and duplicates are kept, so "3,1-2,3" gives 3, 1, 2, 3.
bool ParsePageList(const std::string& text, std::vector<int>& pages)
{
    pages.clear();
    if (text.empty()) return false;
    std::size_t start = 0;
    // A trailing comma moves start to text.size(), so the loop runs once more with an empty item
    // rather than ignoring it.
    while (start <= text.size()) {
        // find gives npos after the last item; min turns it into text.size(), so substr takes the
        // rest of the text.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string item = text.substr(start, comma - start);
        const std::size_t dash = item.find('-');
        int a = 0, b = 0;
        if (dash == std::string::npos) {
            if (!ParseInt(item, a) || a < 1) return false;
            b = a;
        } else if (!ParseInt(item.substr(0, dash), a) || !ParseInt(item.substr(dash + 1), b) || a < 1 || b < a) {
            return false;
        }
        // Limits the total to MaxSelectedPages, computed in 64 bits so b - a cannot overflow int.
        // With M as the limit and no pages yet, "1-M" gives b - a = M - 1 < M and is accepted. Any
        // later item then finds no room left and fails.
        if (int64_t(b) - a >= MaxSelectedPages - int64_t(pages.size())) return false;
        for (int p = a; p <= b; ++p) pages.push_back(p);
        start = comma + 1;
        // The last item ends at the text's end; without this break, start would pass text.size()
        // only by wrapping.
        if (comma == text.size()) break;
    }
    return !pages.empty();
}

bool ParseConvertArgs(const std::vector<std::string>& args, TConvertOptions& o, std::string& error, bool takesInputs)
{
    // Format, colour, compression and the other save values stay in locals until after the loop.
    // Compression can only be judged once format and colour are both known, whatever their order
    // on the line.
    TSaveFormat format = DefaultFormat;
    int color = DefaultColor;
    std::string compression, paper = PDFPaperSizeName(DefaultPaper);
    int threshold = DefaultThreshold, dpi = DpiValues()[DefaultDpiIndex], quality = DefaultQuality;
    bool oneFile = true, haveFolder = false, haveName = false;
    // Set before the loop so that a --page-word option overrides it.
    o.Naming.Name.PagesWord = "pages";

    // Returns false so that "return fail(...)" both records the message and ends the parse.
    auto fail = [&](const std::string& msg) {
        error = msg;
        return false;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        // Anything not starting with "--", a lone "-" included, is an input, and so is the bare
        // "--" itself.
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0 || arg == "--") {
            if (!takesInputs) return fail("unexpected argument " + arg);
            // After "--", every remaining argument is an input, even one that starts with "--".
            if (arg == "--") {
                for (++i; i < args.size(); ++i) {
                    TConvertInput in;
                    if (!ParseInput(args[i], in, error)) return false;
                    o.Inputs.push_back(in);
                }
                break;
            }
            TConvertInput in;
            if (!ParseInput(arg, in, error)) return false;
            o.Inputs.push_back(in);
            continue;
        }
        std::string value;
        bool inlineValue = false;
        // Splits at the first '=', so "--name=a=b" gives the value "a=b".
        if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        const TCliOption* known = FindCliOption(arg);
        // Scan-only options are reported as unknown, exactly like names that are not in the table.
        if (!known || known->Scope == TOptScope::Scan) return fail("unknown option " + arg);
        if (known->TakesValue && !inlineValue) {
            if (i + 1 >= args.size()) return fail(arg + " needs a value");
            // The next argument is taken even if it looks like an option: "--name --format" makes
            // the base name "--format".
            value = args[++i];
        } else if (!known->TakesValue && inlineValue) {
            return fail(arg + " takes no value");
        }
        // Without inputs, the convert-only limits are refused with a message naming convert.
        if (known->Scope == TOptScope::Convert && !takesInputs) return fail(arg + " is an option of convert");
        // Words are matched in lower case. Names, paths, the page word, languages, the sidecar,
        // numbers and the paper size use value as typed.
        const std::string v = Lower(value);
        int n = 0;
        switch (known->Id) {
        case TOpt::Help:
            o.Help = true;
            break;
        case TOpt::OneFile:
            // Repeated options overwrite, so of --one-file and --per-page the last one given
            // decides.
            oneFile = true;
            break;
        case TOpt::PerPage:
            oneFile = false;
            break;
        case TOpt::DateTime:
            o.Naming.Name.UseDateTime = true;
            break;
        case TOpt::PageCount:
            o.Naming.Name.UseNumberPages = true;
            break;
        case TOpt::PageWord:
            o.Naming.Name.PagesWord = value;
            break;
        case TOpt::OutputFolder:
            o.Naming.Folder = value;
            haveFolder = true;
            break;
        case TOpt::Name:
            o.Naming.Name.BaseName = value;
            haveName = true;
            break;
        case TOpt::Format: {
            const TFormatOption* f = FormatByCliWord(v);
            if (!f) return fail(arg + " must be " + JoinOr(FormatWords()) + ", not \"" + value + "\"");
            format = f->Format;
            break;
        }
        case TOpt::Color:
            // A negative index means the word names no colour.
            color = ColorIndexByCliWord(v);
            if (color < 0) return fail(arg + " must be " + JoinOr(ColorWords()) + ", not \"" + value + "\"");
            break;
        case TOpt::Compression: {
            // Only checks that the word exists for some format and colour. The fit to the chosen
            // ones is checked after the loop.
            const std::vector<std::string> words = AllCompressionWords();
            if (std::find(words.begin(), words.end(), v) == words.end())
                return fail(arg + " must be " + JoinOr(words) + ", not \"" + value + "\"");
            compression = v;
            break;
        }
        case TOpt::Paper:
            if (PDFPaperSizeFromName(value) == iepUnknown) return fail("unknown paper size \"" + value + "\"");
            // Stores the table's own spelling of the size, not the text typed.
            paper = PDFPaperSizeName(PDFPaperSizeFromName(value));
            break;
        case TOpt::Threshold:
            if (!ParseInt(value, threshold) || threshold < 0 || threshold > 255) return fail(arg + " must be 0 to 255");
            break;
        case TOpt::Dpi:
            if (!ParseInt(value, dpi) || DpiIndexOf(dpi) < 0) return fail(arg + " must be " + JoinOr(DpiWords()));
            break;
        case TOpt::Quality:
            if (!ParseInt(value, quality) || quality < 0 || quality >= JpegQualityCount)
                return fail(arg + " must be 0 to " + std::to_string(JpegQualityCount - 1));
            break;
        case TOpt::Rotate:
            if (!ParseInt(value, n) || !(n == 0 || n == 90 || n == 180 || n == 270))
                return fail(arg + " must be 0, 90, 180 or 270");
            o.Rotate = n;
            break;
        case TOpt::Crop: {
            // Reads four comma-separated integers. The first three must each end at a comma and
            // the fourth runs to the end of the text. Example: "10,20,300,400" gives X 10, Y 20,
            // width 300, height 400.
            int c[4];
            std::size_t start = 0;
            for (int k = 0; k < 4; ++k) {
                const std::size_t comma = k < 3 ? value.find(',', start) : value.size();
                if (comma == std::string::npos || !ParseInt(value.substr(start, comma - start), c[k]))
                    return fail(arg + " needs X,Y,W,H");
                start = comma + 1;
            }
            // Only width and height are checked for sign here.
            if (c[2] <= 0 || c[3] <= 0) return fail(arg + " needs a positive width and height");
            o.HasCrop = true;
            o.CropX = c[0];
            o.CropY = c[1];
            o.CropWidth = c[2];
            o.CropHeight = c[3];
            break;
        }
        case TOpt::MaxPixels: {
            long long pixels = 0;
            // from_chars reads into a long long and must consume the whole text, so "5e8", "+5"
            // and "100 " are all refused.
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), pixels);
            if (ec != std::errc() || end != value.data() + value.size() || pixels <= 0)
                return fail(arg + " must be a number of pixels above 0");
            o.MaxPixels = pixels;
            break;
        }
        case TOpt::PageTimeout:
            // Zero is accepted; the help gives it as no limit.
            if (!ParseInt(value, n) || n < 0) return fail(arg + " must be a number of seconds (0: no limit)");
            o.PageTimeout = n;
            break;
        case TOpt::Threads:
            if (!ParseInt(value, n) || (n != 1 && n != 2)) return fail(arg + " must be 1 or 2");
            o.Settings.Threads = n;
            break;
        case TOpt::Ocr:
            try {
                // Require reports an unusable language by throwing EVelmaroError. Its message is
                // added to the option error, so this is caught while parsing, before any page is
                // read.
                TOcrLanguages::Require(value);
            } catch (const EVelmaroError& e) {
                return fail(arg + " " + value + ": " + e.what());
            }
            o.Settings.OcrLanguages = value;
            break;
        case TOpt::OcrList:
            o.OcrList = true;
            break;
        case TOpt::Sidecar:
            if (value.empty()) return fail(arg + " needs a file name");
            o.Sidecar = value;
            break;
        case TOpt::Deskew:
            o.Settings.Cleanup.Deskew = true;
            break;
        case TOpt::Upright:
            try {
                // Turning pages upright needs the "osd" recognition data, so its absence is
                // reported while parsing.
                TOcrLanguages::Require("osd");
            } catch (const EVelmaroError& e) {
                return fail(arg + ": " + e.what());
            }
            o.Settings.Cleanup.Upright = true;
            break;
        case TOpt::Blank:
            // On a failed match the setting is left unchanged, but the parse fails anyway.
            if (!FromWord(kBlankWords, v, o.Settings.Cleanup.Blank))
                return fail(arg + " must be " + JoinOr(Words(kBlankWords)) + ", not \"" + value + "\"");
            break;
        case TOpt::BlackWhite:
            if (!FromWord(kBlackWhiteWords, v, o.Settings.BlackWhiteMethod))
                return fail(arg + " must be " + JoinOr(Words(kBlackWhiteWords)) + ", not \"" + value + "\"");
            break;
        case TOpt::Brightness:
            // Parses straight into the option, so the range check sees the stored value.
            if (!ParseInt(value, o.Brightness) || o.Brightness < -100 || o.Brightness > 512)
                return fail(arg + " must be -100 to 512");
            break;
        case TOpt::Contrast:
            if (!ParseInt(value, o.Contrast) || o.Contrast < -100 || o.Contrast > 100)
                return fail(arg + " must be -100 to 100");
            break;
        default: // the scan's own options, refused above
            break;
        }
    }
    // Help and the language list end the parse before the required-option checks, so "convert
    // --help" alone succeeds.
    if (o.Help || o.OcrList) return true;
    // Checked after the loop, so --sidecar may stand before --ocr.
    if (!o.Sidecar.empty() && o.Settings.OcrLanguages.empty())
        return fail(Opt(TOpt::Sidecar) + " needs " + Opt(TOpt::Ocr));
    if (takesInputs && o.Inputs.empty()) return fail("no input files");
    if (!haveFolder) return fail(Opt(TOpt::OutputFolder) + " is required");
    if (!haveName) return fail(Opt(TOpt::Name) + " is required");

    // The compression lists of the save card: they depend on the format and
    // the colour mode. JPEG and PNG take none, but the word is checked as
    // for PDF all the same.
    const TSaveFormat listFormat = FormatOption(format).Compression ? format : TSaveFormat::PDF;
    // Example: --color bw without --compression gives "g4"; any other colour gives "jpeg".
    if (compression.empty()) compression = DefaultCompression(color);
    const TCompressionOption* chosen = CompressionByCliWord(listFormat, color, compression);
    if (!chosen) {
        // The error names the words that the chosen format and colour do accept.
        const std::string use = " (use " + JoinOr(CompressionWords(listFormat, color)) + ")";
        const std::string given = Opt(TOpt::Compression) + " " + compression;
        bool anyColor = false;
        // Tells apart three cases: the word fits no colour of this format; it fits other colours
        // but not black-and-white; or it was chosen for a grey or colour mode while some colour
        // index offers it.
        for (int c = 0; c < OutputColorCount; ++c)
            anyColor = anyColor || CompressionByCliWord(listFormat, c, compression) != nullptr;
        if (!anyColor) return fail(given + " is not offered for " + FormatOption(listFormat).CliWord + use);
        if (color == ColorBW) return fail(given + " is not offered for " + Color(ColorBW) + use);
        return fail(given + " is only offered for " + Color(ColorBW) + use);
    }

    TExportSettings& s = o.Settings;
    s.SaveFileEXT = FormatOption(format).Ext;
    // The colour index is turned into the code the settings store; the TIFF colour below keeps the
    // index itself.
    s.SaveColorPaper = ColorOptions()[std::size_t(color)].Code;
    s.ConvertToBWThreshold = threshold;
    // As the save card does: the PDF code and the TIFF item follow the item text.
    s.curPDF_Compression = PdfCompressionCode(chosen->ItemText);
    s.TIFFCompressionItem = chosen->ItemText;
    s.TIFFColorIndex = color;
    s.SaveSizePaperPDF = paper;
    s.SaveDPI = dpi;
    s.SaveMultiPage = oneFile;
    s.SaveQualityJPEG = quality;
    // The crop frame is kept in o; the settings only record that one was given.
    s.Crop = o.HasCrop;

    // Tested on a copy with the extension set, so o.Naming.Name keeps no extension. The copy also
    // carries the date, page-count and page-word choices.
    TFileNameParts sample = o.Naming.Name;
    sample.Extension = s.SaveFileEXT;
    if (!SaveTestFileName(o.Naming.Name.BaseName) || !SaveTestFileName(ComposeFileName(sample, {})))
        return fail("The output file name contains one or more invalid characters. Please, select a valid file "
                    "name.");
    return true;
}

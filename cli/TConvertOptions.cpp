#include "TConvertOptions.h"

#include "ArgText.h"
#include "FileNaming.h"
#include "TIOPDFPaperSize.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <sys/stat.h>

namespace {

const char* const ConvertHead = R"(Usage: velmaro-cli convert [options] INPUT... --output-folder DIR --name BASE

Converts scanned pages to PDF, TIFF, JPEG or PNG files, applying the same page
edits and colour modes as the program's Save command.

Inputs:
  INPUT                   an image, TIFF or PDF file; every page is taken.
  INPUT:PAGES             selected pages, counted from 1: doc.pdf:2-4, fax.tif:1,3
                          (a file whose own name has such an ending is taken whole)

)";

const char* const OutputOptions = R"(Output:
  --output-folder DIR     folder for the files (must exist)
  --name BASE             base file name; its last number is the counter, which
                          advances after every file ("scan09" -> "scan10")
  --format pdf|tiff|jpeg|png                 (default pdf)
  --color bw|grey|color                      (default grey)
  --threshold 0-255       black-and-white threshold (default 172)
  --compression none|g4|g3|lzw|jpeg          PDF and TIFF; bw: none, g4, g3, lzw;
                          grey and color: none, jpeg, lzw (default jpeg, g4 for bw)
  --paper A0|A1|A2|A3|A4|A5|A6|B5|"US Letter"|"US Legal"|"US Ledger"|"US Tabloid"|Auto
                          PDF page size (default Auto: sized from the image)
  --dpi 72|96|100|200|300|600|1200           TIFF, JPEG, PNG resolution (default 200)
  --quality 0-4           JPEG quality: 0 best ... 4 lowest (default 1)
  --one-file              all pages in one PDF or TIFF file (default)
  --per-page              one file per page (always so for JPEG and PNG)
  --date-time             add "_ddmmyy_hhmm" to the name
  --page-count            add "_N WORD" (the number of pages) to the name
  --page-word WORD        the word after the page count (default "pages")

Page edits, applied to every page:
  --rotate 0|90|180|270   counter-clockwise
  --crop X,Y,W,H          cut each page (after turning) to this frame; outside is white
  --brightness N          -100 to 512
  --contrast N            -100 to 100

)";

const char* const ConvertTail = R"(  --max-pixels N          refuse a page of more than N pixels (width x height;
                          default 600000000); no side may pass 40000 pixels
  --page-timeout SECONDS  give up rendering a PDF page after this long
                          (default 60; 0: no limit)
  --threads 1|2           2 prepares the next page on a second core while one is
                          written; holds two more pages in memory (default 1)
  --help                  this text

Values are matched without regard to case. Prints the path of every file
written. Exit status: 0 success, 1 error, 2 usage error.
)";

} // namespace

std::string ConvertHelpText() { return std::string(ConvertHead) + OutputOptions + ConvertTail; }

std::string OutputHelpText() { return OutputOptions; }

namespace {

bool IsFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ParseInput(const std::string& arg, TConvertInput& input, std::string& error)
{
    input = {arg, {}};
    if (IsFile(arg)) return true;
    const std::size_t colon = arg.rfind(':');
    if (colon != std::string::npos && colon > 0) {
        const std::string path = arg.substr(0, colon);
        const std::string pages = arg.substr(colon + 1);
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

bool ParsePageList(const std::string& text, std::vector<int>& pages)
{
    pages.clear();
    if (text.empty()) return false;
    std::size_t start = 0;
    while (start <= text.size()) {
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
        if (int64_t(b) - a >= MaxSelectedPages - int64_t(pages.size())) return false;
        for (int p = a; p <= b; ++p) pages.push_back(p);
        start = comma + 1;
        if (comma == text.size()) break;
    }
    return !pages.empty();
}

bool ParseConvertArgs(const std::vector<std::string>& args, TConvertOptions& o, std::string& error, bool takesInputs)
{
    std::string format = "pdf", color = "grey", compression, paper = "Auto";
    int threshold = 172, dpi = 200, quality = 1;
    bool oneFile = true, haveFolder = false, haveName = false;
    o.Naming.Name.PagesWord = "pages";

    auto fail = [&](const std::string& msg) {
        error = msg;
        return false;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0 || arg == "--") {
            if (!takesInputs) return fail("unexpected argument " + arg);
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
        if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        static const std::map<std::string, bool> takesValue = {
            {"--help", false},      {"--one-file", false},    {"--per-page", false},    {"--date-time", false},
            {"--page-count", false}, {"--format", true},      {"--color", true},        {"--threshold", true},
            {"--compression", true}, {"--paper", true},       {"--dpi", true},          {"--quality", true},
            {"--page-word", true},   {"--rotate", true},      {"--crop", true},         {"--brightness", true},
            {"--contrast", true},    {"--output-folder", true}, {"--name", true},     {"--threads", true},
            {"--max-pixels", true}, {"--page-timeout", true},
        };
        const auto known = takesValue.find(arg);
        if (known == takesValue.end()) return fail("unknown option " + arg);
        if (known->second && !inlineValue) {
            if (i + 1 >= args.size()) return fail(arg + " needs a value");
            value = args[++i];
        } else if (!known->second && inlineValue) {
            return fail(arg + " takes no value");
        }
        const std::string v = Lower(value);
        int n = 0;
        if (arg == "--help") {
            o.Help = true;
        } else if (arg == "--one-file") {
            oneFile = true;
        } else if (arg == "--per-page") {
            oneFile = false;
        } else if (arg == "--date-time") {
            o.Naming.Name.UseDateTime = true;
        } else if (arg == "--page-count") {
            o.Naming.Name.UseNumberPages = true;
        } else if (arg == "--page-word") {
            o.Naming.Name.PagesWord = value;
        } else if (arg == "--output-folder") {
            o.Naming.Folder = value;
            haveFolder = true;
        } else if (arg == "--name") {
            o.Naming.Name.BaseName = value;
            haveName = true;
        } else if (arg == "--format") {
            if (v != "pdf" && v != "tiff" && v != "jpeg" && v != "png")
                return fail("--format must be pdf, tiff, jpeg or png, not \"" + value + "\"");
            format = v;
        } else if (arg == "--color") {
            if (v != "bw" && v != "grey" && v != "color")
                return fail("--color must be bw, grey or color, not \"" + value + "\"");
            color = v;
        } else if (arg == "--compression") {
            if (v != "none" && v != "g4" && v != "g3" && v != "lzw" && v != "jpeg")
                return fail("--compression must be none, g4, g3, lzw or jpeg, not \"" + value + "\"");
            compression = v;
        } else if (arg == "--paper") {
            if (PDFPaperSizeFromName(value) == iepUnknown) return fail("unknown paper size \"" + value + "\"");
            paper = PDFPaperSizeName(PDFPaperSizeFromName(value));
        } else if (arg == "--threshold") {
            if (!ParseInt(value, threshold) || threshold < 0 || threshold > 255)
                return fail("--threshold must be 0 to 255");
        } else if (arg == "--dpi") {
            if (!ParseInt(value, dpi) || !(dpi == 72 || dpi == 96 || dpi == 100 || dpi == 200 || dpi == 300 ||
                                           dpi == 600 || dpi == 1200))
                return fail("--dpi must be 72, 96, 100, 200, 300, 600 or 1200");
        } else if (arg == "--quality") {
            if (!ParseInt(value, quality) || quality < 0 || quality > 4) return fail("--quality must be 0 to 4");
        } else if (arg == "--rotate") {
            if (!ParseInt(value, n) || !(n == 0 || n == 90 || n == 180 || n == 270))
                return fail("--rotate must be 0, 90, 180 or 270");
            o.Rotate = n;
        } else if (arg == "--crop") {
            int c[4];
            std::size_t start = 0;
            for (int k = 0; k < 4; ++k) {
                const std::size_t comma = k < 3 ? value.find(',', start) : value.size();
                if (comma == std::string::npos || !ParseInt(value.substr(start, comma - start), c[k]))
                    return fail("--crop needs X,Y,W,H");
                start = comma + 1;
            }
            if (c[2] <= 0 || c[3] <= 0) return fail("--crop needs a positive width and height");
            o.HasCrop = true;
            o.CropX = c[0];
            o.CropY = c[1];
            o.CropWidth = c[2];
            o.CropHeight = c[3];
        } else if ((arg == "--max-pixels" || arg == "--page-timeout") && !takesInputs) {
            return fail(arg + " is an option of convert");
        } else if (arg == "--max-pixels") {
            long long pixels = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), pixels);
            if (ec != std::errc() || end != value.data() + value.size() || pixels <= 0)
                return fail("--max-pixels must be a number of pixels above 0");
            o.MaxPixels = pixels;
        } else if (arg == "--page-timeout") {
            if (!ParseInt(value, n) || n < 0) return fail("--page-timeout must be a number of seconds (0: no limit)");
            o.PageTimeout = n;
        } else if (arg == "--threads") {
            if (!ParseInt(value, n) || (n != 1 && n != 2)) return fail("--threads must be 1 or 2");
            o.Settings.Threads = n;
        } else if (arg == "--brightness") {
            if (!ParseInt(value, o.Brightness) || o.Brightness < -100 || o.Brightness > 512)
                return fail("--brightness must be -100 to 512");
        } else if (arg == "--contrast") {
            if (!ParseInt(value, o.Contrast) || o.Contrast < -100 || o.Contrast > 100)
                return fail("--contrast must be -100 to 100");
        }
    }
    if (o.Help) return true;
    if (takesInputs && o.Inputs.empty()) return fail("no input files");
    if (!haveFolder) return fail("--output-folder is required");
    if (!haveName) return fail("--name is required");

    // Compression lists of the save card: they depend on the colour mode.
    const bool bw = color == "bw";
    if (compression.empty()) compression = bw ? "g4" : "jpeg";
    if (bw && compression == "jpeg") return fail("--compression jpeg is not offered for bw (use none, g4, g3 or lzw)");
    if (!bw && (compression == "g4" || compression == "g3"))
        return fail("--compression " + compression + " is only offered for bw (use none, jpeg or lzw)");

    TExportSettings& s = o.Settings;
    s.SaveFileEXT = format == "pdf" ? ".pdf" : format == "tiff" ? ".tif" : format == "jpeg" ? ".jpeg" : ".png";
    s.SaveColorPaper = bw ? "BW" : color == "grey" ? "GREY" : "COLOR";
    s.ConvertToBWThreshold = threshold;
    static const std::map<std::string, std::pair<int, const char*>> codes = {
        {"none", {ioPDF_UNCOMPRESSED, "UNCOMPRESSED"}},
        {"g4", {ioPDF_G4FAX, "G4FAX"}},
        {"g3", {ioPDF_G3FAX2D, "G3Fax"}},
        {"jpeg", {ioPDF_JPEG, "JPEG"}},
        {"lzw", {ioPDF_LZW, "LZW"}},
    };
    s.curPDF_Compression = codes.at(compression).first;
    s.TIFFCompressionItem = codes.at(compression).second;
    s.TIFFColorIndex = bw ? 0 : color == "grey" ? 1 : 2;
    s.SaveSizePaperPDF = paper;
    s.SaveDPI = dpi;
    s.SaveMultiPage = oneFile;
    s.SaveQualityJPEG = quality;
    s.Crop = o.HasCrop;

    TFileNameParts sample = o.Naming.Name;
    sample.Extension = s.SaveFileEXT;
    if (!SaveTestFileName(o.Naming.Name.BaseName) || !SaveTestFileName(ComposeFileName(sample, {})))
        return fail("The output file name contains one or more invalid characters. Please, select a valid file "
                    "name.");
    return true;
}

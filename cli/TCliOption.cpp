/*
 * Holds the single table of velmaro-cli options: each TOpt with its typed name, whether it takes a
 * value, and the command it belongs to. Parsers look a row up by the name as typed, and help and
 * message code turn an id back into its name. Both lookups are linear searches over the same
 * array, so the table is the only place a name is spelled. Every TOpt enumerator has exactly one
 * row.
 */
#include "TCliOption.h"

#include <algorithm>
#include <iterator>

namespace {

using enum TOpt;
using enum TOptScope;

// clang-format off
const TCliOption kOptions[] = {
    {Help,         "--help",          false, Output},
    {OutputFolder, "--output-folder", true,  Output},
    {Name,         "--name",          true,  Output},
    {Format,       "--format",        true,  Output},
    {Color,        "--color",         true,  Output},
    {Threshold,    "--threshold",     true,  Output},
    {Compression,  "--compression",   true,  Output},
    {Paper,        "--paper",         true,  Output},
    {Dpi,          "--dpi",           true,  Output},
    {Quality,      "--quality",       true,  Output},
    {OneFile,      "--one-file",      false, Output},
    {PerPage,      "--per-page",      false, Output},
    {DateTime,     "--date-time",     false, Output},
    {PageCount,    "--page-count",    false, Output},
    {PageWord,     "--page-word",     true,  Output},
    {Rotate,       "--rotate",        true,  Output},
    {Crop,         "--crop",          true,  Output},
    {Brightness,   "--brightness",    true,  Output},
    {Contrast,     "--contrast",      true,  Output},
    {Threads,      "--threads",       true,  Output},
    {Ocr,          "--ocr",           true,  Output},
    {OcrList,      "--ocr-list",      false, Output},
    {Sidecar,      "--sidecar",       true,  Output},
    {Deskew,       "--deskew",        false, Output},
    {Upright,      "--upright",       false, Output},
    {Blank,        "--blank",         true,  Output},
    {BlackWhite,   "--bw",            true,  Output},
    {MaxPixels,    "--max-pixels",    true,  Convert},
    {PageTimeout,  "--page-timeout",  true,  Convert},
    {Device,       "--device",        true,  Scan},
    {Source,       "--source",        true,  Scan},
    {Resolution,   "--resolution",    true,  Scan},
    {Mode,         "--mode",          true,  Scan},
    {Area,         "--area",          true,  Scan},
    {Option,       "--option",        true,  Scan},
    {Repeat,       "--repeat",        true,  Scan},
    {SetAfter,     "--set-after",     true,  Scan},
};
// clang-format on

} // namespace

// The span covers the whole table in its written order, so a caller can walk every row without
// knowing how many there are.
std::span<const TCliOption> CliOptions() { return kOptions; }

const TCliOption* FindCliOption(std::string_view name)
{
    // Exact, case-sensitive comparison against the whole name. A caller must split off any
    // "=value" first, as ParseConvertArgs does, because "--format=pdf" matches no row. The first
    // match wins, so each name must appear only once.
    const auto it = std::find_if(std::begin(kOptions), std::end(kOptions), [&](const TCliOption& o) { return name == o.Name; });
    return it != std::end(kOptions) ? &*it : nullptr;
}

std::string Opt(TOpt id)
{
    // With the current table every id is found. An id without a row would give an empty string,
    // and a message built from it would have no option name.
    const auto it = std::find_if(std::begin(kOptions), std::end(kOptions), [&](const TCliOption& o) { return o.Id == id; });
    return it != std::end(kOptions) ? it->Name : std::string();
}

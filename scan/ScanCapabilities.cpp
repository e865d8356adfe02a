#include "ScanCapabilities.h"

#include <sane/saneopts.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

enum class TModeKind { Other, LineArt, Halftone, Grey, Colour };

// Backends spell their modes in many ways ("Gray", "Grayscale", "True Gray",
// "Black & White", "Binary", "24bit Color"); the words in them tell the kind.
TModeKind KindOf(const std::string& mode)
{
    const std::string m = Lower(mode);
    if (Has(m, "halftone") || Has(m, "dither")) return TModeKind::Halftone;
    if (Has(m, "lineart") || Has(m, "line art") || Has(m, "binary") || Has(m, "black & white") ||
        Has(m, "black and white") || Has(m, "black/white") || m == "bw")
        return TModeKind::LineArt;
    if (Has(m, "gray") || Has(m, "grey")) return TModeKind::Grey;
    if (Has(m, "color") || Has(m, "colour") || m == "rgb") return TModeKind::Colour;
    return TModeKind::Other;
}

// Whether a numeric option accepts the value (a missing option accepts nothing).
bool Allows(const TScanOption* o, double v)
{
    if (!o) return false;
    switch (o->Constraint) {
    case SANE_CONSTRAINT_RANGE:
        if (v < o->Min - 1e-9 || v > o->Max + 1e-9) return false;
        if (o->Quant > 0) {
            const double steps = (v - o->Min) / o->Quant;
            return std::fabs(steps - std::round(steps)) < 1e-6;
        }
        return true;
    case SANE_CONSTRAINT_WORD_LIST:
        return std::any_of(o->Words.begin(), o->Words.end(), [v](double w) { return std::fabs(w - v) < 1e-6; });
    default:
        return true;
    }
}

std::string FirstMode(const std::vector<std::string>& modes, TModeKind kind)
{
    for (const std::string& m : modes)
        if (KindOf(m) == kind) return m;
    return {};
}

} // namespace

std::optional<TModeChoice> ChooseMode(const std::vector<TScanOption>& options, int curColor)
{
    if (curColor != 0 && curColor != 1 && curColor != 3) return std::nullopt;
    const TScanOption* mode = FindScanOption(options, SANE_NAME_SCAN_MODE);
    const TScanOption* depth = FindScanOption(options, SANE_NAME_BIT_DEPTH);
    // Without a mode option there is nothing to choose and nothing to refuse.
    if (!mode || !mode->Active() || mode->Type != SANE_TYPE_STRING) return TModeChoice{};

    auto withDepth = [&](const std::string& m, int bits) -> std::optional<TModeChoice> {
        if (m.empty()) return std::nullopt;
        if (!depth) return TModeChoice{m, 0};
        if (!Allows(depth, bits)) return std::nullopt;
        return TModeChoice{m, bits};
    };
    switch (curColor) {
    case 0: {
        std::string m = FirstMode(mode->Strings, TModeKind::LineArt);
        if (m.empty()) m = FirstMode(mode->Strings, TModeKind::Halftone);
        // Line-art modes have their own depth (often with "depth" inactive).
        if (!m.empty()) return TModeChoice{m, 0};
        const std::string grey = FirstMode(mode->Strings, TModeKind::Grey);
        if (!grey.empty() && depth && Allows(depth, 1)) return TModeChoice{grey, 1};
        return std::nullopt;
    }
    case 1:
        return withDepth(FirstMode(mode->Strings, TModeKind::Grey), 8);
    default:
        return withDepth(FirstMode(mode->Strings, TModeKind::Colour), 8);
    }
}

int NearestResolution(const std::vector<TScanOption>& options, int dpi)
{
    const TScanOption* r = FindScanOption(options, SANE_NAME_SCAN_RESOLUTION);
    if (!r || Allows(r, dpi)) return dpi;
    auto better = [dpi](double a, double b) { // a nearer than b, ties to the higher
        const double da = std::fabs(a - dpi), db = std::fabs(b - dpi);
        return da < db - 1e-9 || (std::fabs(da - db) <= 1e-9 && a > b);
    };
    double best = dpi;
    if (r->Constraint == SANE_CONSTRAINT_WORD_LIST && !r->Words.empty()) {
        best = r->Words.front();
        for (double w : r->Words)
            if (better(w, best)) best = w;
    } else if (r->Constraint == SANE_CONSTRAINT_RANGE) {
        const double v = std::clamp(double(dpi), r->Min, r->Max);
        if (r->Quant > 0) {
            const double below = r->Min + std::floor((v - r->Min) / r->Quant + 1e-9) * r->Quant;
            const double above = std::min(below + r->Quant, r->Max);
            best = better(above, below) ? above : below;
        } else {
            best = v;
        }
    }
    // A fixed-point value such as 299.99 still means 300 dpi.
    return int(std::lround(best));
}

TSourceNames FindSources(const std::vector<TScanOption>& options)
{
    TSourceNames names;
    const TScanOption* source = FindScanOption(options, SANE_NAME_SCAN_SOURCE);
    if (!source || source->Type != SANE_TYPE_STRING) return names;
    std::string feederBack; // "ADF Back" only when there is no front
    for (const std::string& s : source->Strings) {
        const std::string l = Lower(s);
        if (Has(l, "duplex")) {
            if (names.Duplex.empty()) names.Duplex = s;
        } else if (Has(l, "adf") || Has(l, "feeder") || Has(l, "automatic document")) {
            if (Has(l, "back")) {
                if (feederBack.empty()) feederBack = s;
            } else if (names.Feeder.empty()) {
                names.Feeder = s;
            }
        } else if (Has(l, "flatbed") || Has(l, "platen") || Has(l, "document table")) {
            if (names.Flatbed.empty()) names.Flatbed = s;
        }
    }
    if (names.Feeder.empty()) names.Feeder = feederBack;
    return names;
}

std::optional<TDeviceArea> AreaToDevice(const std::vector<TScanOption>& options, const TScanAreaInches& area, int dpi)
{
    const TScanOption* tlx = FindScanOption(options, SANE_NAME_SCAN_TL_X);
    const TScanOption* tly = FindScanOption(options, SANE_NAME_SCAN_TL_Y);
    const TScanOption* brx = FindScanOption(options, SANE_NAME_SCAN_BR_X);
    const TScanOption* bry = FindScanOption(options, SANE_NAME_SCAN_BR_Y);
    if (!tlx || !tly || !brx || !bry) return std::nullopt;
    auto convert = [dpi](const TScanOption* o, double inches) {
        double v = o->Unit == SANE_UNIT_PIXEL ? inches * dpi : inches * 25.4;
        if (o->Type == SANE_TYPE_INT) v = std::round(v);
        if (o->Constraint == SANE_CONSTRAINT_RANGE) v = std::clamp(v, o->Min, o->Max);
        return v;
    };
    TDeviceArea d;
    d.TlX = convert(tlx, area.Left);
    d.TlY = convert(tly, area.Top);
    d.BrX = convert(brx, area.Left + area.Width);
    d.BrY = convert(bry, area.Top + area.Height);
    return d;
}

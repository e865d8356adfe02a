#pragma once
// Decisions taken from a device's option descriptors alone, so they are
// tested as tables of descriptors: which colour modes the device offers,
// which resolution it will use, which of its sources is the flatbed, the
// feeder and the duplex feeder, and how a scan area in inches becomes the
// values of its geometry options.
#include "TScanOption.h"
#include "TScanSettings.h"

#include <optional>
#include <string>
#include <vector>

// The "mode" value and, when the device has a "depth" option, the depth
// that give a colour mode (curColor 0, 1 or 3). Black and white is a
// line-art mode ("Lineart", "Binary", "Black & White", "Halftone" last), or
// a grey mode at depth 1; grey is a grey mode at depth 8; colour a colour
// mode at depth 8. Names compared without regard to case.
struct TModeChoice {
    std::string Mode;   // empty: the device has no "mode" option
    int Depth = 0;      // 0: leave "depth" alone
};
std::optional<TModeChoice> ChooseMode(const std::vector<TScanOption>& options, int curColor);
inline bool SupportsColor(const std::vector<TScanOption>& options, int curColor)
{
    return ChooseMode(options, curColor).has_value();
}

// The resolution the device will scan at for the dpi asked: the dpi itself
// when the "resolution" option allows it, else the nearest value it offers
// (ties to the higher). Returns dpi when the device has no such option.
int NearestResolution(const std::vector<TScanOption>& options, int dpi);

// The device's "source" values for each kind, matched without regard to
// case ("Flatbed", "ADF", "Automatic Document Feeder", "ADF Front",
// "ADF Duplex", "Duplex", ...); empty text when the device has none.
struct TSourceNames {
    std::string Flatbed;
    std::string Feeder;
    std::string Duplex;
};
TSourceNames FindSources(const std::vector<TScanOption>& options);
inline bool HasDuplex(const std::vector<TScanOption>& options) { return !FindSources(options).Duplex.empty(); }
inline bool HasFeeder(const std::vector<TScanOption>& options) { return !FindSources(options).Feeder.empty(); }

// Values for "tl-x", "tl-y", "br-x" and "br-y" in the options' own units
// (millimetres, or pixels at `dpi`), clamped to their ranges. Missing
// geometry options: nullopt.
struct TDeviceArea {
    double TlX = 0, TlY = 0, BrX = 0, BrY = 0;
};
std::optional<TDeviceArea> AreaToDevice(const std::vector<TScanOption>& options, const TScanAreaInches& area, int dpi);

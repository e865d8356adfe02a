#pragma once
// What one scan asks of a device: the Scan card's choices (or the command
// line's), the scan area and any device options given by name. Plain values;
// TScanDevice::ApplySettings turns them into SANE option values.
#include <string>
#include <utility>
#include <vector>

// Which of the device's sources to use. Default leaves the device's own
// "source" option as it is.
enum class TScanSource { Default, Flatbed, Feeder, Duplex };

// A scan area in inches from the top-left corner of the device's scan bed.
struct TScanAreaInches {
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
};

struct TScanSettings {
    int Color = 1;          // as curColor: 0 black and white, 1 grey, 3 colour
    int Resolution = 200;   // dpi, horizontal and vertical
    TScanSource Source = TScanSource::Default;
    bool AreaEnabled = false;
    TScanAreaInches Area;
    // Further options by name and value, in the order given, applied after
    // everything above (as scanimage takes them: "brightness=10",
    // "source=ADF", booleans as yes/no, lists of numbers with commas).
    std::vector<std::pair<std::string, std::string>> Options;
};

// A scan area drawn in pixels of a prescan (corners), converted to inches by
// the prescan's own resolution, so the same region is scanned at any scan
// resolution. Top and height use the vertical resolution.
TScanAreaInches AreaFromPrescan(int left, int top, int right, int bottom, int prescanDpiX, int prescanDpiY);

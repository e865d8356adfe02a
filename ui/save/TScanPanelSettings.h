#pragma once
// The scan card's choices that are stored together with the save settings
// (keys curResolution, curColor and the four check items). The save card
// reads and writes the keys; the scan card owns the controls and applies or
// reports these values through ISaveCardHost.

struct TScanPanelSettings {
    int Resolution = 200;        // dpi
    int Color = 1;               // 0 black-and-white, 1 grey, 3 colour
    bool FeederEnabled = false;
    bool DuplexScanning = false;
    bool ShowScannerDialog = false;
    bool VisibleDialog = false;

    bool operator==(const TScanPanelSettings&) const = default;
};

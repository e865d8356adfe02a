#pragma once
// Which clean-up steps the window applies: chosen with the Edit card's
// "Clean up" items, used by those items and by the Scan card's item that
// cleans up each page as it arrives. Kept in params.ini. A step never stored
// counts as chosen: a step only acts when the user asks for clean-up, and
// the Scan card's own item is off until the user turns it on.
#include "TCleanupSteps.h"

class TParamsList;

struct TCleanupChoice {
    bool Deskew = true;
    bool Upright = true;
    bool FlagBlank = true;

    bool Any() const { return Deskew || Upright || FlagBlank; }
    // The steps' settings: blank pages are flagged, never left out.
    TCleanupSettings Settings() const;

    static TCleanupChoice Load(const TParamsList& params);
    void Store(TParamsList& params) const;
};

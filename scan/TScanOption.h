#pragma once
// One option descriptor of a SANE device, copied out of the backend's
// descriptor so it can be examined without the device (and in tests, built
// by hand). Numbers of SANE_TYPE_FIXED options are held as double.
#include <sane/sane.h>

#include <string>
#include <vector>

struct TScanOption {
    int Index = 0;                      // option number on the device
    std::string Name;                   // "" for group headers
    std::string Title;
    std::string Desc;
    std::string Group;                  // title of the group it belongs to
    SANE_Value_Type Type = SANE_TYPE_INT;
    SANE_Unit Unit = SANE_UNIT_NONE;
    int Size = sizeof(SANE_Word);       // bytes, as the descriptor says
    SANE_Int Cap = SANE_CAP_SOFT_SELECT | SANE_CAP_SOFT_DETECT;
    SANE_Constraint_Type Constraint = SANE_CONSTRAINT_NONE;
    double Min = 0, Max = 0, Quant = 0;         // SANE_CONSTRAINT_RANGE
    std::vector<double> Words;                  // SANE_CONSTRAINT_WORD_LIST
    std::vector<std::string> Strings;           // SANE_CONSTRAINT_STRING_LIST

    bool Active() const { return SANE_OPTION_IS_ACTIVE(Cap); }
    bool Settable() const { return SANE_OPTION_IS_SETTABLE(Cap); }
    bool Advanced() const { return (Cap & SANE_CAP_ADVANCED) != 0; }
    // Number of values (array options hold more than one).
    int Count() const;
};

// Copies a backend's descriptor.
TScanOption ScanOptionFrom(int index, const SANE_Option_Descriptor& d, const std::string& group);
// The option of that name, or nullptr.
const TScanOption* FindScanOption(const std::vector<TScanOption>& options, const std::string& name);

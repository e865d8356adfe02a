#pragma once
// The options of one open device, as the options dialog reads and sets
// them. An implementation forwards to TScanDevice (on the scan worker's
// thread, TWorkerOptionAccess); every call may throw EScanError.
#include "TScanOption.h"

#include <string>
#include <vector>

class IScanOptionAccess {
public:
    virtual ~IScanOptionAccess() = default;
    // The descriptors now (read again by the device when a change asks for it).
    virtual std::vector<TScanOption> Options() = 0;
    // The current value as text (TScanDevice::OptionText's forms).
    virtual std::string OptionText(const std::string& name) = 0;
    virtual void SetOption(const std::string& name, const std::string& value) = 0;
    virtual void PressButton(const std::string& name) = 0;
};

// The scan library of a build without SANE: the same interface, and no
// scanner. Listing the devices or opening one throws EScanError
// (SANE_STATUS_UNSUPPORTED) saying that this build cannot scan, so the
// command line and the window report it where they report any scan failure.
// A device is never made, so its other members are never reached; they say
// the same should that change.
#include "TScanDevice.h"

#include "TFrameAssembler.h"

namespace {

[[noreturn]] void NotBuilt() { throw EScanError(SANE_STATUS_UNSUPPORTED, "this program was built without scanning"); }

} // namespace

void TSaneLibrary::EnsureInitialised() { NotBuilt(); }

std::vector<TScanDeviceInfo> TSaneLibrary::Devices() { NotBuilt(); }

TScanDevice::TScanDevice(const std::string& name) : FName(name) { NotBuilt(); }

TScanDevice::~TScanDevice() = default;

std::string TScanDevice::OptionText(const std::string&) const { NotBuilt(); }

void TScanDevice::SetOption(const std::string&, const std::string&) { NotBuilt(); }

void TScanDevice::PressButton(const std::string&) { NotBuilt(); }

std::vector<std::string> TScanDevice::ApplySettings(const TScanSettings&) { NotBuilt(); }

int TScanDevice::Resolution() const { return 0; }

TScanOutcome TScanDevice::Acquire(const TScanCallbacks&) { NotBuilt(); }

void TScanDevice::Cancel() { FCancel = true; }

bool TScanDevice::LastPageGrey() const { return false; }

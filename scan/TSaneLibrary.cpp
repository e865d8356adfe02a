// TSaneLibrary (declared in TScanDevice.h, beside the device it serves).
#include "TScanDevice.h"

#include <csignal>
#include <cstdlib>
#include <mutex>

namespace {

std::once_flag gInitOnce;
SANE_Status gInitStatus = SANE_STATUS_GOOD;

} // namespace

void TSaneLibrary::EnsureInitialised()
{
    // The dll backend reads SANE_CONFIG_DIR here, so whatever the
    // environment says before the first use is what counts.
    std::call_once(gInitOnce, [] {
        // Backends that read in a thread of their own (the test backend
        // among them) write into a pipe that sane_cancel closes; that write
        // would end the whole program with SIGPIPE instead of failing.
        std::signal(SIGPIPE, SIG_IGN);
        SANE_Int version = 0;
        gInitStatus = sane_init(&version, nullptr);
        if (gInitStatus == SANE_STATUS_GOOD) std::atexit([] { sane_exit(); });
    });
    if (gInitStatus != SANE_STATUS_GOOD)
        throw EScanError(gInitStatus, std::string("SANE could not start: ") + sane_strstatus(gInitStatus));
}

std::vector<TScanDeviceInfo> TSaneLibrary::Devices()
{
    EnsureInitialised();
    const SANE_Device** list = nullptr;
    const SANE_Status status = sane_get_devices(&list, SANE_FALSE);
    if (status != SANE_STATUS_GOOD)
        throw EScanError(status, std::string("listing the scanners: ") + sane_strstatus(status));
    std::vector<TScanDeviceInfo> devices;
    for (const SANE_Device** d = list; d && *d; ++d) {
        auto text = [](const char* s) { return std::string(s ? s : ""); };
        devices.push_back({text((*d)->name), text((*d)->vendor), text((*d)->model), text((*d)->type)});
    }
    return devices;
}

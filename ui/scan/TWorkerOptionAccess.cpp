#include "TWorkerOptionAccess.h"

#include "EScanError.h"
#include "TScanWorker.h"

namespace {

TScanDevice& OpenDevice(TScanWorker& worker)
{
    TScanDevice* d = worker.Device();
    if (!d)
        throw EScanError(SANE_STATUS_INVAL, "no scanner is open");
    return *d;
}

} // namespace

std::vector<TScanOption> TWorkerOptionAccess::Options()
{
    std::vector<TScanOption> options;
    FWorker.Call([&] { options = OpenDevice(FWorker).Options(); });
    return options;
}

std::string TWorkerOptionAccess::OptionText(const std::string& name)
{
    std::string text;
    FWorker.Call([&] { text = OpenDevice(FWorker).OptionText(name); });
    return text;
}

void TWorkerOptionAccess::SetOption(const std::string& name, const std::string& value)
{
    FWorker.Call([&] { OpenDevice(FWorker).SetOption(name, value); });
}

void TWorkerOptionAccess::PressButton(const std::string& name)
{
    FWorker.Call([&] { OpenDevice(FWorker).PressButton(name); });
}

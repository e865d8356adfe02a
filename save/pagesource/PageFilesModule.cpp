// The module velmaro-pagefiles.so: the page readers for a program that does
// not hold them (velmaro-cli; see TPageFiles). The module has its own copy of
// the program's core, so its load cancel flag and page limits are its own:
// they are set from the caller's before every call.
#include "TLoadCancel.h"
#include "TPageFilesReader.h"

namespace {

class TModulePageFiles : public TPageFilesReader {
public:
    void Share(const std::atomic<bool>* cancel, const TPageLimits& limits) override
    {
        TLoadCancel::Watch(cancel);
        TPageLimits::SetCurrent(limits);
    }
};

} // namespace

extern "C" __attribute__((visibility("default"))) TPageFiles* VelmaroNewPageFiles() { return new TModulePageFiles; }

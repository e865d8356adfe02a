#include "TPageFiles.h"

#include "TModuleLoader.h"

namespace {

// Constant-initialised, so a program's registration before main cannot come
// before it.
std::atomic<TPageFiles::TFactory> gInProcess{nullptr};

} // namespace

void TPageFiles::UseInProcess(TFactory factory) { gInProcess.store(factory); }

std::unique_ptr<TPageFiles> TPageFiles::New()
{
    if (const TFactory own = gInProcess.load()) return std::unique_ptr<TPageFiles>(own());
    static const auto fromModule =
        reinterpret_cast<TFactory>(TModuleLoader::Function(kFileName, kNewPageFiles, "page reading"));
    return std::unique_ptr<TPageFiles>(fromModule());
}

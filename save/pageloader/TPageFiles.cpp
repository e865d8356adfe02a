#include "TPageFiles.h"

#include "TModuleLoader.h"
#include "VelmaroError.h"

#include <mutex>

namespace {

// Constant-initialised, so a program's registration before main cannot come
// before it.
std::atomic<TPageFiles::TFactory> gInProcess{nullptr};

} // namespace

void TPageFiles::UseInProcess(TFactory factory) { gInProcess.store(factory); }

std::unique_ptr<TPageFiles> TPageFiles::New()
{
    if (const TFactory own = gInProcess.load()) return std::unique_ptr<TPageFiles>(own());
    static TFactory fromModule = nullptr;
    static std::string error;
    static std::once_flag once;
    std::call_once(once, [] {
        try {
            void* module = TModuleLoader::Load(kFileName);
            fromModule = reinterpret_cast<TFactory>(TModuleLoader::Function(module, kFileName, kNewPageFiles));
        } catch (const EVelmaroError& e) {
            error = e.what();
        }
    });
    if (!fromModule) throw EVelmaroError("the page reading module cannot be loaded: " + error);
    return std::unique_ptr<TPageFiles>(fromModule());
}

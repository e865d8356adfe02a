#include "TTesseractModule.h"

#include "TModuleLoader.h"
#include "VelmaroError.h"

#include <mutex>

namespace {

struct TModule {
    TTesseractModule::TNewTextReader NewTextReader = nullptr;
    TTesseractModule::TNewOrientationReader NewOrientationReader = nullptr;
    std::string Error;
};

// Loaded on first use, by whichever thread comes first.
const TModule& Module()
{
    static TModule module;
    static std::once_flag once;
    std::call_once(once, [] {
        using namespace TTesseractModule;
        try {
            void* handle = TModuleLoader::Load(kFileName);
            module.NewTextReader =
                reinterpret_cast<TNewTextReader>(TModuleLoader::Function(handle, kFileName, kNewTextReader));
            module.NewOrientationReader = reinterpret_cast<TNewOrientationReader>(
                TModuleLoader::Function(handle, kFileName, kNewOrientationReader));
        } catch (const EVelmaroError& e) {
            module.Error = e.what();
        }
    });
    if (!module.Error.empty())
        throw EVelmaroError("the text recognition module cannot be loaded: " + module.Error);
    return module;
}

} // namespace

std::unique_ptr<TTextReader> TTesseractModule::NewTextReader(const std::string& dir, const std::string& languages)
{
    return std::unique_ptr<TTextReader>(Module().NewTextReader(dir.c_str(), languages.c_str()));
}

std::unique_ptr<TOrientationReader> TTesseractModule::NewOrientationReader(const std::string& dir)
{
    return std::unique_ptr<TOrientationReader>(Module().NewOrientationReader(dir.c_str()));
}

#include "TTesseractModule.h"

#include "VelmaroError.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <system_error>

namespace {

// Beside the installed program (bin/../lib/.../velmaro), or in the build
// tree for a program run from there.
std::string ModulePath()
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return TTesseractModule::kFileName;
    // The link to the program is resolved, so the build folder is too.
    const fs::path build = fs::weakly_canonical(VELMARO_BUILD_DIR, ec);
    if (!ec && exe.string().starts_with(build.string() + "/"))
        return (fs::path(VELMARO_MODULE_BUILD_DIR) / TTesseractModule::kFileName).string();
    return (exe.parent_path() / VELMARO_MODULE_FROM_BIN / TTesseractModule::kFileName).lexically_normal().string();
}

struct TModule {
    TTesseractModule::TNewTextReader NewTextReader = nullptr;
    TTesseractModule::TNewOrientationReader NewOrientationReader = nullptr;
    std::string Error;
};

// Loaded on first use, by whichever thread comes first; never unloaded (the
// readers' code lives there). RTLD_GLOBAL: the engine's OpenMP library is
// then found by name like any other (see TesseractReaders.cpp).
const TModule& Module()
{
    static TModule module;
    static std::once_flag once;
    std::call_once(once, [] {
        void* handle = ::dlopen(ModulePath().c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (!handle) {
            const char* why = ::dlerror();
            module.Error = why ? why : "not found";
            return;
        }
        module.NewTextReader =
            reinterpret_cast<TTesseractModule::TNewTextReader>(::dlsym(handle, TTesseractModule::kNewTextReader));
        module.NewOrientationReader = reinterpret_cast<TTesseractModule::TNewOrientationReader>(
            ::dlsym(handle, TTesseractModule::kNewOrientationReader));
        if (!module.NewTextReader || !module.NewOrientationReader)
            module.Error = std::string(TTesseractModule::kFileName) + " is not this program's text recognition module";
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

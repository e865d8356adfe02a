#include "TModuleLoader.h"

#include "VelmaroError.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace {

// Beside the installed program (bin/../lib/.../velmaro), or in the build
// tree for a program run from there.
std::string ModulePath(const std::string& fileName)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fileName;
    // The link to the program is resolved, so the build folder is too.
    const fs::path build = fs::weakly_canonical(VELMARO_BUILD_DIR, ec);
    if (!ec && exe.string().starts_with(build.string() + "/"))
        return (fs::path(VELMARO_MODULE_BUILD_DIR) / fileName).string();
    return (exe.parent_path() / VELMARO_MODULE_FROM_BIN / fileName).lexically_normal().string();
}

} // namespace

void* TModuleLoader::Function(const std::string& fileName, const char* name, const std::string& what)
{
    const auto fail = [&](const std::string& reason) {
        return EVelmaroError("the " + what + " module cannot be loaded: " + reason);
    };
    // dlopen hands back the same module on every call once it is loaded;
    // dlerror's text is the calling thread's own.
    void* module = ::dlopen(ModulePath(fileName).c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!module) {
        const char* why = ::dlerror();
        throw fail(why ? why : fileName + ": not found");
    }
    void* f = ::dlsym(module, name);
    if (!f) throw fail(fileName + " has no " + name + " (a module of another version?)");
    return f;
}

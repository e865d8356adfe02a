#include "TModuleLoader.h"

#include "VelmaroError.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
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

void* TModuleLoader::Load(const std::string& fileName)
{
    // dlerror's text belongs to the thread and the last failure: one load at
    // a time keeps the two together.
    static std::mutex mutex;
    const std::lock_guard<std::mutex> lock(mutex);
    void* handle = ::dlopen(ModulePath(fileName).c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!handle) {
        const char* why = ::dlerror();
        throw EVelmaroError(why ? why : fileName + ": not found");
    }
    return handle;
}

void* TModuleLoader::Function(void* module, const std::string& fileName, const char* name)
{
    void* f = ::dlsym(module, name);
    if (!f) throw EVelmaroError(fileName + " has no " + name + " (a module of another version?)");
    return f;
}

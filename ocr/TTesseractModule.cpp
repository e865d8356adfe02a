#include "TTesseractModule.h"

#include "TModuleLoader.h"

namespace {

template <class TFunction>
TFunction ModuleFunction(const char* name)
{
    return reinterpret_cast<TFunction>(
        TModuleLoader::Function(TTesseractModule::kFileName, name, "text recognition"));
}

} // namespace

std::unique_ptr<TTextReader> TTesseractModule::NewTextReader(const std::string& dir, const std::string& languages)
{
    static const auto make = ModuleFunction<TNewTextReader>(kNewTextReader);
    return std::unique_ptr<TTextReader>(make(dir.c_str(), languages.c_str()));
}

std::unique_ptr<TOrientationReader> TTesseractModule::NewOrientationReader(const std::string& dir)
{
    static const auto make = ModuleFunction<TNewOrientationReader>(kNewOrientationReader);
    return std::unique_ptr<TOrientationReader>(make(dir.c_str()));
}

#pragma once
// The one exception type of the core libraries. It carries what failed
// (the message) and where (a file path, when there is one), so the GUI can
// show the localized text of a key followed by what().
#include <stdexcept>
#include <string>

class EVelmaroError : public std::runtime_error {
public:
    explicit EVelmaroError(const std::string& message, std::string path = {})
        : std::runtime_error(path.empty() ? message : path + ": " + message), FPath(std::move(path)) {}
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

// Code kept in a module of its own and loaded only when it is needed: the
// map pictures, whose drawing libraries cost every run of the command line
// their loading time if the program linked them.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace rutmire::platform {

// One loaded module. It stays loaded for the rest of the process, so that
// code and data it handed out stay valid: a module is loaded at most once.
class LoadableModule {
public:
    // Loads the module at `path`. Returns null with the system's reason in
    // `why` when it is not there or cannot be loaded.
    static std::unique_ptr<LoadableModule> open(const std::filesystem::path& path, std::string& why);

    // The address of the module's C-named function `name`, or null.
    void* function(const char* name) const;

private:
    explicit LoadableModule(void* handle) : m_handle(handle) {}
    void* m_handle;
};

// A module's file name on this system: "name.so", or "name.dll" on Windows.
std::string moduleFileName(const std::string& name);

} // namespace rutmire::platform

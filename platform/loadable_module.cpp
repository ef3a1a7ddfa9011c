#include "loadable_module.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace rutmire::platform {

#if defined(_WIN32)

std::unique_ptr<LoadableModule> LoadableModule::open(const std::filesystem::path& path, std::string& why)
{
    HMODULE handle = LoadLibraryW(path.c_str());
    if (!handle) {
        why = "cannot load " + path.string() + " (error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    return std::unique_ptr<LoadableModule>(new LoadableModule(reinterpret_cast<void*>(handle)));
}

void* LoadableModule::function(const char* name) const
{
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(m_handle), name));
}

std::string moduleFileName(const std::string& name) { return name + ".dll"; }

#else

std::unique_ptr<LoadableModule> LoadableModule::open(const std::filesystem::path& path, std::string& why)
{
    // Bound at once: a missing library shows here, not in the middle of a
    // picture. Local, so that nothing of it stands in for the program's own.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = dlerror();
        why = error ? error : "cannot load " + path.string();
        return nullptr;
    }
    return std::unique_ptr<LoadableModule>(new LoadableModule(handle));
}

void* LoadableModule::function(const char* name) const { return dlsym(m_handle, name); }

std::string moduleFileName(const std::string& name) { return name + ".so"; }

#endif

} // namespace rutmire::platform

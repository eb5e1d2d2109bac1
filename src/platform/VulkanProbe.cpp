#include "platform/VulkanProbe.hpp"

#include <dlfcn.h>

namespace rux::platform {

bool VulkanLoaderPresent(const char* library) {
    // RTLD_LOCAL: the probe must not let the loader's symbols leak into the process.
    void* handle = dlopen(library, RTLD_LAZY | RTLD_LOCAL);
    if (!handle)
        return false;
    const bool loader = dlsym(handle, "vkGetInstanceProcAddr") != nullptr;
    dlclose(handle);
    return loader;
}

} // namespace rux::platform

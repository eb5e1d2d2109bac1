#pragma once
// Whether a Vulkan loader can be used on this machine, found at run time so that the editor
// neither links against Vulkan nor needs it.

namespace rux::platform {

// Opens `library` and looks for the loader's entry point vkGetInstanceProcAddr; closes it
// again. False when the library is missing or is not a Vulkan loader.
bool VulkanLoaderPresent(const char* library = "libvulkan.so.1");

} // namespace rux::platform

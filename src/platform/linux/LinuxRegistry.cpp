#include "platform/linux/LinuxRegistry.h"

// Placeholder until the autostart folder and the program's own store are written.
namespace varnok::platform {

LinuxRegistry::LinuxRegistry() = default;
LinuxRegistry::~LinuxRegistry() = default;

long LinuxRegistry::RegCreateKeyEx(HKEY, std::string_view, std::string_view, uint32_t, uint32_t,
                                   HKEY&) {
  return ERROR_ACCESS_DENIED;
}
long LinuxRegistry::RegOpenKeyEx(HKEY, std::string_view, uint32_t, HKEY&) {
  return ERROR_FILE_NOT_FOUND;
}
long LinuxRegistry::RegOpenKey(HKEY, std::string_view, HKEY&) {
  return ERROR_FILE_NOT_FOUND;
}
long LinuxRegistry::RegSetValueEx(HKEY, std::string_view, uint32_t, std::span<const uint8_t>) {
  return ERROR_INVALID_HANDLE;
}
long LinuxRegistry::RegQueryValueEx(HKEY, std::string_view, uint32_t&, std::span<uint8_t>,
                                    uint32_t&) {
  return ERROR_INVALID_HANDLE;
}
long LinuxRegistry::RegDeleteValue(HKEY, std::string_view) {
  return ERROR_INVALID_HANDLE;
}
long LinuxRegistry::RegCloseKey(HKEY) {
  return ERROR_INVALID_HANDLE;
}

}  // namespace varnok::platform

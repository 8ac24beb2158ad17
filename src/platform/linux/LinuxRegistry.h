// The registry on Linux. The autorun key (HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER,
// SOFTWARE\Microsoft\Windows\CurrentVersion\Run) is the user's XDG autostart folder: its
// value NAME is the Desktop Entry NAME.desktop, whose Exec line holds the value's text.
// Every other key lives in a file of the program's own under $XDG_CONFIG_HOME/varnok/.
#pragma once

#include <map>
#include <string>

#include "platform/Registry.h"

namespace varnok::platform {

class LinuxRegistry final : public Registry {
 public:
  LinuxRegistry();
  ~LinuxRegistry() override;

  long RegCreateKeyEx(HKEY hive, std::string_view subKey, std::string_view className,
                      uint32_t options, uint32_t access, HKEY& result) override;
  long RegOpenKeyEx(HKEY hive, std::string_view subKey, uint32_t access, HKEY& result) override;
  long RegOpenKey(HKEY hive, std::string_view subKey, HKEY& result) override;
  long RegSetValueEx(HKEY key, std::string_view valueName, uint32_t type,
                     std::span<const uint8_t> data) override;
  long RegQueryValueEx(HKEY key, std::string_view valueName, uint32_t& type,
                       std::span<uint8_t> data, uint32_t& size) override;
  long RegDeleteValue(HKEY key, std::string_view valueName) override;
  long RegCloseKey(HKEY key) override;

 private:
  struct OpenKey {
    HKEY hive;
    std::string path;
  };
  std::map<HKEY, OpenKey> open_;
  HKEY next_ = 0x1000;
};

}  // namespace varnok::platform

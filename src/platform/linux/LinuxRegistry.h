// The registry on Linux. The autorun key (HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER,
// SOFTWARE\Microsoft\Windows\CurrentVersion\Run, letter case ignored) is the user's XDG
// autostart folder: its value NAME is the Desktop Entry NAME.desktop, whose Exec line holds
// the value's text. Every other key lives in $XDG_CONFIG_HOME/varnok/registry. Failures of
// the file system come back as Windows result codes.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/Registry.h"
#include "platform/linux/AutostartFolder.h"
#include "platform/linux/RegistryStore.h"

namespace varnok::platform {

class LinuxRegistry final : public Registry {
 public:
  // Under the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config).
  LinuxRegistry();
  explicit LinuxRegistry(const std::string& configHome);
  ~LinuxRegistry() override;

  static std::string ConfigHome();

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
    bool isRun;  // the autostart folder
  };
  // The key a hive or an open key names, with a path below it.
  std::optional<OpenKey> Resolve(HKEY key, std::string_view subKey = {}) const;
  long Open(HKEY hive, std::string_view subKey, bool create, HKEY& result);

  AutostartFolder autostart_;
  RegistryStore store_;
  std::map<HKEY, OpenKey> open_;
  HKEY next_ = 0x1000;  // handles are never reused, so a stale one stays invalid
};

}  // namespace varnok::platform

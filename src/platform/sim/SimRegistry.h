// The registry of the simulated desktop: one store per script, kept across program
// starts, and each program instance's view of it through key handles.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Registry.h"

namespace varnok::sim {

struct RegValue {
  uint32_t type = platform::REG_NONE;
  std::vector<uint8_t> data;
};

// Keys and value names ignore letter case, as the registry does.
class RegistryStore {
 public:
  bool Exists(platform::HKEY hive, std::string_view path) const;
  // Creates the key and the keys above it.
  void Create(platform::HKEY hive, std::string_view path);
  const RegValue* Find(platform::HKEY hive, std::string_view path, std::string_view name) const;
  // False when the key does not exist.
  bool Set(platform::HKEY hive, std::string_view path, std::string_view name, RegValue value);
  // False when there was no such value.
  bool Remove(platform::HKEY hive, std::string_view path, std::string_view name);

  // From now on the program may change nothing under HKEY_LOCAL_MACHINE.
  bool machineReadOnly = false;

 private:
  using KeyId = std::pair<platform::HKEY, std::string>;  // path in lower case
  std::map<KeyId, std::map<std::string, RegValue>> keys_;
};

// "HKEY_LOCAL_MACHINE"; nullopt for a value that is no hive.
std::optional<std::string> HiveName(platform::HKEY hive);
// The data of a transcript line: a text without its final zero byte for the text types,
// else the bytes as "0A FF" pairs.
std::string ShowData(const RegValue& value);

class SimRegistry : public platform::Registry {
 public:
  // `line` writes one transcript line of the program instance.
  SimRegistry(RegistryStore& store, std::function<void(std::string_view)> line)
      : store_(store), line_(std::move(line)) {}

  long RegCreateKeyEx(platform::HKEY hive, std::string_view subKey, std::string_view className,
                      uint32_t options, uint32_t access, platform::HKEY& result) override;
  long RegOpenKeyEx(platform::HKEY hive, std::string_view subKey, uint32_t access,
                    platform::HKEY& result) override;
  long RegOpenKey(platform::HKEY hive, std::string_view subKey, platform::HKEY& result) override;
  long RegSetValueEx(platform::HKEY key, std::string_view valueName, uint32_t type,
                     std::span<const uint8_t> data) override;
  long RegQueryValueEx(platform::HKEY key, std::string_view valueName, uint32_t& type,
                       std::span<uint8_t> data, uint32_t& size) override;
  long RegDeleteValue(platform::HKEY key, std::string_view valueName) override;
  long RegCloseKey(platform::HKEY key) override;

 private:
  // An open key: its hive and its path as the program spelled it.
  struct OpenKey {
    platform::HKEY hive;
    std::string path;
  };
  // A hive or an open handle; nullopt for neither.
  std::optional<OpenKey> Resolve(platform::HKEY key) const;
  long Open(platform::HKEY parent, std::string_view subKey, bool create, platform::HKEY& result);
  // The start of a "reg set|delete" line: `HIVE "KEY" "NAME"`.
  std::string Where(const std::optional<OpenKey>& key, std::string_view name) const;

  RegistryStore& store_;
  std::function<void(std::string_view)> line_;
  std::map<platform::HKEY, OpenKey> open_;
  platform::HKEY next_ = 0x1000;
};

}  // namespace varnok::sim

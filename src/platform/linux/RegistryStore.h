// The program's own registry file, $XDG_CONFIG_HOME/varnok/registry, for every key that is
// not the autostart folder. Read afresh by every operation and rewritten whole (atomically)
// by every change, so that no copy in memory goes stale.
//
// The format is text, one key or value a line, fields separated by tabs:
//
//   # comment
//   key	HIVE	PATH
//   value	HIVE	PATH	NAME	TYPE	DATA
//
// HIVE is HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE or HKEY_USERS; PATH the
// key's path with "\" between its parts; TYPE the value type in decimal; DATA the value's
// bytes as hexadecimal digit pairs (nothing for no bytes). In PATH and NAME, "%", the tab
// and every other control character are written as "%" and two hexadecimal digits. A value
// line brings its key, and a key its parents. A line that does not read is skipped.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Registry.h"

namespace varnok::platform {

struct StoredValue {
  std::string name;
  uint32_t type = REG_NONE;
  std::vector<uint8_t> data;
};

struct StoredKey {
  std::string path;
  std::map<std::string, StoredValue> values;  // by name, letter case folded
};

// Keys by hive and path, letter case folded as the registry ignores it.
using StoredKeys = std::map<std::pair<HKEY, std::string>, StoredKey>;

// Adds the key and the keys above it; the existing ones are kept.
StoredKey& AddKey(StoredKeys& keys, HKEY hive, std::string_view path);
std::string FormatStore(const StoredKeys& keys);
StoredKeys ParseStore(std::string_view text);

class RegistryStore {
 public:
  explicit RegistryStore(std::string file) : file_(std::move(file)) {}

  static bool IsHive(HKEY hive);

  long CreateKey(HKEY hive, std::string_view path);
  // ERROR_SUCCESS when the key is there (the hive itself always is).
  long OpenKey(HKEY hive, std::string_view path) const;
  long SetValue(HKEY hive, std::string_view path, std::string_view name, uint32_t type,
                std::span<const uint8_t> data);
  long QueryValue(HKEY hive, std::string_view path, std::string_view name, uint32_t& type,
                  std::span<uint8_t> data, uint32_t& size) const;
  long DeleteValue(HKEY hive, std::string_view path, std::string_view name);

 private:
  long Load(StoredKeys& keys) const;
  long Save(const StoredKeys& keys) const;

  std::string file_;
};

}  // namespace varnok::platform

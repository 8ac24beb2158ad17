// A registry of the program's settings outside its database: keys under hives, values of a
// type and bytes. On Linux the autorun key is the user's autostart folder (its value
// "Varnok" is the Desktop Entry Varnok.desktop); every other key lives in a file of the
// program's own.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace varnok::platform {

using HKEY = std::uintptr_t;
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;
inline constexpr HKEY HKEY_USERS = 0x80000003;

// Value types.
inline constexpr uint32_t REG_NONE = 0;
inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_EXPAND_SZ = 2;
inline constexpr uint32_t REG_BINARY = 3;
inline constexpr uint32_t REG_DWORD = 4;
inline constexpr uint32_t REG_MULTI_SZ = 7;

// Result codes.
inline constexpr long ERROR_SUCCESS = 0;
inline constexpr long ERROR_FILE_NOT_FOUND = 2;
inline constexpr long ERROR_ACCESS_DENIED = 5;
inline constexpr long ERROR_INVALID_HANDLE = 6;
inline constexpr long ERROR_INVALID_PARAMETER = 87;
inline constexpr long ERROR_MORE_DATA = 234;

// The access the program asks for: read and write.
inline constexpr uint32_t KEY_READ_WRITE = 0x2003F;

// The path of the autorun key.
inline constexpr std::string_view kRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

class Registry {
 public:
  virtual ~Registry() = default;

  // Opens the key, creating it (and the keys above it) when absent.
  virtual long RegCreateKeyEx(HKEY hive, std::string_view subKey, std::string_view className,
                              uint32_t options, uint32_t access, HKEY& result) = 0;
  // Opens an existing key; ERROR_FILE_NOT_FOUND when there is none.
  virtual long RegOpenKeyEx(HKEY hive, std::string_view subKey, uint32_t access, HKEY& result) = 0;
  virtual long RegOpenKey(HKEY hive, std::string_view subKey, HKEY& result) = 0;
  // Writes a value; `data` holds exactly the bytes of the value (a text's zero included).
  virtual long RegSetValueEx(HKEY key, std::string_view valueName, uint32_t type,
                             std::span<const uint8_t> data) = 0;
  // Reads a value into `data`. On success `type` and `size` are the value's; when `data`
  // is too small, ERROR_MORE_DATA with `size` the size needed and nothing copied; when the
  // value (or the key) does not exist, ERROR_FILE_NOT_FOUND with `type` and `size` untouched.
  virtual long RegQueryValueEx(HKEY key, std::string_view valueName, uint32_t& type,
                               std::span<uint8_t> data, uint32_t& size) = 0;
  virtual long RegDeleteValue(HKEY key, std::string_view valueName) = 0;
  virtual long RegCloseKey(HKEY key) = 0;
};

}  // namespace varnok::platform

// The values of the Run key as the user's XDG autostart folder: value NAME is the Desktop
// Entry NAME.desktop, its text the entry's Exec line. Files of other programs in the folder
// are only touched when their name is asked for.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace varnok::platform {

class AutostartFolder {
 public:
  explicit AutostartFolder(std::string folder) : folder_(std::move(folder)) {}

  // A name that is a file name in the folder and nothing else: not empty, "." or "..",
  // without "/" or control characters.
  static bool IsEntryName(std::string_view name);

  // Writes the entry for a REG_SZ or REG_EXPAND_SZ text (the data up to its zero byte),
  // creating the folder when needed.
  long SetValue(std::string_view name, uint32_t type, std::span<const uint8_t> data);
  // The entry's command as REG_SZ with its zero byte.
  long QueryValue(std::string_view name, uint32_t& type, std::span<uint8_t> data,
                  uint32_t& size) const;
  long DeleteValue(std::string_view name);

  std::string PathOf(std::string_view name) const;

 private:
  std::string folder_;
};

}  // namespace varnok::platform

/*
 * Maps registry-style value calls onto .desktop files in one folder: IsEntryName checks a name and
 * PathOf turns it into a path. SetValue writes a generated entry, QueryValue reads its Exec
 * command back and DeleteValue removes the file.
 */
#include "platform/linux/AutostartFolder.h"

#include <algorithm>

#include "platform/Registry.h"
#include "platform/linux/DesktopEntry.h"
#include "platform/linux/RegistryFiles.h"

namespace varnok::platform {

namespace {

bool IsControl(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

// A Desktop Entry value holds no control character but those it has escapes for.
bool FitsDesktopEntry(std::string_view text) {
  // Newline, tab and carriage return pass because EscapeValue writes them as \n, \t and \r; any
  // other control byte has no escape and is refused.
  return std::none_of(text.begin(), text.end(), [](unsigned char c) {
    return IsControl(c) && c != '\n' && c != '\t' && c != '\r';
  });
}

}  // namespace

bool AutostartFolder::IsEntryName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         std::none_of(name.begin(), name.end(),
                      [](unsigned char c) { return c == '/' || IsControl(c); });
}

std::string AutostartFolder::PathOf(std::string_view name) const {
  return folder_ + "/" + std::string(name) + ".desktop";
}

long AutostartFolder::SetValue(std::string_view name, uint32_t type,
                               std::span<const uint8_t> data) {
  if (!IsEntryName(name) || (type != REG_SZ && type != REG_EXPAND_SZ)) {
    return ERROR_INVALID_PARAMETER;
  }
  // The text ends at the first zero byte, or at the end of data when it has none.
  const auto zero = std::find(data.begin(), data.end(), uint8_t{0});
  const std::string text(data.begin(), zero);
  if (!FitsDesktopEntry(text)) return ERROR_INVALID_PARAMETER;
  if (const long made = MakeFolders(folder_); made != ERROR_SUCCESS) return made;
  // The whole command goes in as one quoted Exec argument, so CommandOf reads the same text back
  // as a single argument.
  return WriteFileAtomically(PathOf(name), desktop::AutostartEntry(name, text), 0644);
}

long AutostartFolder::QueryValue(std::string_view name, uint32_t& type, std::span<uint8_t> data,
                                 uint32_t& size) const {
  if (!IsEntryName(name)) return ERROR_INVALID_PARAMETER;
  std::string content;
  if (const long read = ReadWholeFile(PathOf(name), content); read != ERROR_SUCCESS) return read;
  const std::string command = desktop::CommandOf(content);
  std::vector<uint8_t> value(command.begin(), command.end());
  value.push_back(0);
  // The value is passed on as REG_SZ, whatever type it was written with.
  return AnswerQuery(REG_SZ, value, type, data, size);
}

long AutostartFolder::DeleteValue(std::string_view name) {
  if (!IsEntryName(name)) return ERROR_INVALID_PARAMETER;
  return RemoveFile(PathOf(name));
}

}  // namespace varnok::platform

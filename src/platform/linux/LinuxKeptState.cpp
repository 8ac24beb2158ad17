/*
 * Stores small named values as files of one folder, chosen at construction. Each call first checks
 * that there is a folder and that the name is plain, and fails or returns nothing otherwise.
 */
#include "platform/linux/LinuxKeptState.h"

#include <time.h>

#include <cctype>

#include "platform/Registry.h"
#include "platform/linux/RegistryFiles.h"
#include "platform/linux/UserFolders.h"

namespace varnok::platform {

namespace {

// A kept value is a line or two; anything larger is not the program's.
constexpr size_t kLargestValue = 4096;

// Names are the program's own words; nothing that could leave the folder.
bool PlainName(std::string_view name) {
  // A leading dot rules out ., .. and hidden files; with only letters, digits, -, _ and . allowed,
  // no name holds a slash.
  if (name.empty() || name.front() == '.') return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.'))
      return false;
  return true;
}

}  // namespace

LinuxKeptState::LinuxKeptState(std::string folder) : folder_(std::move(folder)) {
  if (folder_.empty()) {
    const std::string state = XdgFolder("XDG_STATE_HOME", ".local/state");
    // When no state folder can be found, folder_ stays empty and every call below returns nothing
    // or false.
    if (!state.empty()) folder_ = InFolder(state, "varnok");
  }
}

std::optional<std::string> LinuxKeptState::Read(std::string_view name) {
  if (folder_.empty() || !PlainName(name)) return std::nullopt;
  std::string content;
  if (ReadWholeFile(InFolder(folder_, name), content) != ERROR_SUCCESS ||
      content.size() > kLargestValue)
    return std::nullopt;
  return content;
}

bool LinuxKeptState::Write(std::string_view name, std::string_view value) {
  if (folder_.empty() || !PlainName(name)) return false;
  return MakeFolders(folder_) == ERROR_SUCCESS &&
         WriteFileAtomically(InFolder(folder_, name), value, 0600) == ERROR_SUCCESS;
}

bool LinuxKeptState::Remove(std::string_view name) {
  if (folder_.empty() || !PlainName(name)) return false;
  const long result = RemoveFile(InFolder(folder_, name));
  // A file that is already gone counts as removed.
  return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

int64_t LinuxKeptState::NowUnixMs() {
  timespec ts{};
  // 2 s and 345678901 ns give 2345 ms.
  clock_gettime(CLOCK_REALTIME, &ts);
  return int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1'000'000;
}

}  // namespace varnok::platform

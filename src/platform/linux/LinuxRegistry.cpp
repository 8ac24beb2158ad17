/*
 * Turns Windows-style registry calls into file operations. A hive handle passes straight through,
 * while each successful open hands out a new handle from next_ and records in open_ its hive, its
 * full backslash path and whether that path is the autorun key. Value calls resolve a handle back
 * to that record and go to the autostart folder for the autorun key or to the registry store for
 * any other key. Closing drops the record, so a handle works only between its open and its close.
 */
#include "platform/linux/LinuxRegistry.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace varnok::platform {

namespace {

// Folds only ASCII A to Z, and strings of different lengths never match.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::ranges::equal(a, b, [&](char x, char y) { return fold(x) == fold(y); });
}

// The whole path must match, so a key below the autorun key goes to the registry store like any
// other.
bool IsRunKey(HKEY hive, std::string_view path) {
  return (hive == HKEY_LOCAL_MACHINE || hive == HKEY_CURRENT_USER) &&
         EqualsIgnoringCase(path, kRunKey);
}

// An absolute $HOME wins; otherwise the password entry of the real user, and an empty string when
// neither gives an absolute folder.
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home == '/') return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return {};
}

// An empty folder leaves the path relative, "autostart" rather than "/home/a/.config/autostart".
std::string Under(const std::string& folder, const std::string& path) {
  return folder.empty() ? path : folder + "/" + path;
}

}  // namespace

std::string LinuxRegistry::ConfigHome() {
  // A relative XDG_CONFIG_HOME is invalid and ignored.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && *config == '/') return config;
  const std::string home = HomeFolder();
  return home.empty() ? std::string() : home + "/.config";
}

LinuxRegistry::LinuxRegistry() : LinuxRegistry(ConfigHome()) {}

// Without a configuration folder the paths stay relative, and every file operation refuses them.
LinuxRegistry::LinuxRegistry(const std::string& configHome)
    : autostart_(Under(configHome, "autostart")), store_(Under(configHome, "varnok/registry")) {}

LinuxRegistry::~LinuxRegistry() = default;

// A child of an open key joins the parent's path with a backslash: a handle for SOFTWARE plus
// "Varnok" gives SOFTWARE\Varnok. isRun is worked out on the joined path, so reaching the autorun
// key in steps still finds the autostart folder.
std::optional<LinuxRegistry::OpenKey> LinuxRegistry::Resolve(HKEY key,
                                                             std::string_view subKey) const {
  OpenKey resolved;
  if (RegistryStore::IsHive(key)) {
    resolved = {key, std::string(subKey), false};
  } else if (const auto parent = open_.find(key); parent != open_.end()) {
    resolved = parent->second;
    if (!subKey.empty()) {
      resolved.path =
          resolved.path.empty() ? std::string(subKey) : resolved.path + '\\' + std::string(subKey);
    }
  } else {
    return std::nullopt;
  }
  resolved.isRun = IsRunKey(resolved.hive, resolved.path);
  return resolved;
}

// The store is asked first, so a failed open or create leaves result unchanged and takes no
// handle; every success takes a fresh handle, even for a key already open.
long LinuxRegistry::Open(HKEY hive, std::string_view subKey, bool create, HKEY& result) {
  const std::optional<OpenKey> key = Resolve(hive, subKey);
  if (!key) return ERROR_INVALID_HANDLE;
  // The autostart folder is always there as a key; it is made when an entry is written.
  if (!key->isRun) {
    const long found =
        create ? store_.CreateKey(key->hive, key->path) : store_.OpenKey(key->hive, key->path);
    if (found != ERROR_SUCCESS) return found;
  }
  // Post-increment: the first handle given out is 0x1000, the next 0x1001.
  result = next_++;
  open_.emplace(result, *key);
  return ERROR_SUCCESS;
}

long LinuxRegistry::RegCreateKeyEx(HKEY hive, std::string_view subKey, std::string_view, uint32_t,
                                   uint32_t, HKEY& result) {
  return Open(hive, subKey, true, result);
}

long LinuxRegistry::RegOpenKeyEx(HKEY hive, std::string_view subKey, uint32_t, HKEY& result) {
  return Open(hive, subKey, false, result);
}

long LinuxRegistry::RegOpenKey(HKEY hive, std::string_view subKey, HKEY& result) {
  return Open(hive, subKey, false, result);
}

long LinuxRegistry::RegSetValueEx(HKEY key, std::string_view valueName, uint32_t type,
                                  std::span<const uint8_t> data) {
  const std::optional<OpenKey> k = Resolve(key);
  if (!k) return ERROR_INVALID_HANDLE;
  return k->isRun ? autostart_.SetValue(valueName, type, data)
                  : store_.SetValue(k->hive, k->path, valueName, type, data);
}

long LinuxRegistry::RegQueryValueEx(HKEY key, std::string_view valueName, uint32_t& type,
                                    std::span<uint8_t> data, uint32_t& size) {
  const std::optional<OpenKey> k = Resolve(key);
  if (!k) return ERROR_INVALID_HANDLE;
  return k->isRun ? autostart_.QueryValue(valueName, type, data, size)
                  : store_.QueryValue(k->hive, k->path, valueName, type, data, size);
}

long LinuxRegistry::RegDeleteValue(HKEY key, std::string_view valueName) {
  const std::optional<OpenKey> k = Resolve(key);
  if (!k) return ERROR_INVALID_HANDLE;
  return k->isRun ? autostart_.DeleteValue(valueName)
                  : store_.DeleteValue(k->hive, k->path, valueName);
}

// Closing a hive does nothing, and a second close of the same handle fails because its record is
// gone.
long LinuxRegistry::RegCloseKey(HKEY key) {
  if (RegistryStore::IsHive(key)) return ERROR_SUCCESS;
  return open_.erase(key) == 1 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

}  // namespace varnok::platform

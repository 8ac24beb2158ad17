/*
 * Works out where the settings database and the log live, and gives an installed program's user a
 * database of their own. ChooseFolders picks the portable layout, with both beside the executable,
 * unless a delivered database exists under ../share/varnok, none sits beside the executable, and
 * both XDG folders are known. FoldersOf feeds it XdgFolder's answers, which fall back to the home
 * folder from HOME or the password database. ProvideDatabase then copies the delivered database
 * into the settings folder when it is absent.
 */
#include "platform/linux/UserFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/Registry.h"
#include "platform/linux/RegistryFiles.h"

namespace varnok::platform {

namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::string HomeOfUser() {
  // HOME counts only when it is absolute; otherwise the password entry is used, and the result is
  // empty when neither gives an absolute path.
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
  const passwd* pw = ::getpwuid(::getuid());
  return pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] == '/' ? pw->pw_dir : "";
}

}  // namespace

std::string InFolder(std::string_view folder, std::string_view name) {
  std::string path(folder);
  // A separator is added only when it is missing, so "/" and "a" give "/a", while "dir" and "a"
  // give "dir/a".
  if (!path.ends_with('/')) path += '/';
  return path.append(name);
}

std::string DeliveredDatabaseOf(std::string_view exeDir) {
  // For example, exeDir "/usr/bin" gives "/usr/bin/../share/varnok/UsbConfig.mdb"; the ".." is
  // left for the file system to resolve.
  return InFolder(InFolder(exeDir, "../share/varnok"), kDatabaseFile);
}

ProgramFolders ChooseFolders(std::string_view exeDir, std::string_view configHome,
                             std::string_view stateHome) {
  const ProgramFolders portable{std::string(exeDir), std::string(exeDir), {}};
  // A copy whose database is gone says so, as it always has; so does a user without a home.
  std::string delivered = DeliveredDatabaseOf(exeDir);
  if (Exists(InFolder(exeDir, kDatabaseFile)) || !Exists(delivered) || configHome.empty() ||
      stateHome.empty()) {
    return portable;
  }
  return {InFolder(configHome, "varnok"), InFolder(stateHome, "varnok"), std::move(delivered)};
}

ProgramFolders FoldersOf(std::string_view exeDir) {
  return ChooseFolders(exeDir, XdgFolder("XDG_CONFIG_HOME", ".config"),
                       XdgFolder("XDG_STATE_HOME", ".local/state"));
}

std::string XdgFolder(const char* variable, std::string_view underHome) {
  if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/') return value;
  const std::string home = HomeOfUser();
  // An empty home gives an empty folder, which ChooseFolders takes as a user with no XDG folder.
  return home.empty() ? home : InFolder(home, underHome);
}

bool ProvideDatabase(const ProgramFolders& folders) {
  if (!folders.Installed()) return false;
  const std::string path = InFolder(folders.settings, kDatabaseFile);
  // An existing database is never replaced.
  if (Exists(path)) return true;
  std::string content;
  // The steps short-circuit: if the read fails, no folder is made, and if the folder cannot be
  // made, nothing is written.
  return ReadWholeFile(folders.deliveredDatabase, content) == ERROR_SUCCESS &&
         MakeFolders(folders.settings) == ERROR_SUCCESS &&
         WriteFileAtomically(path, content, 0600) == ERROR_SUCCESS;
}

}  // namespace varnok::platform

// The running program as the system sees it: where it lives, whether it runs twice, its end.
#pragma once

#include <string>
#include <string_view>

namespace varnok::platform {

class Process {
 public:
  virtual ~Process() = default;
  // The executable's folder, without a trailing separator except for the root.
  virtual std::string ExeDirectory() const = 0;
  // The executable's file name without extension.
  virtual std::string ExeName() const = 0;
  // The folder of the settings database, without a trailing separator except for the root.
  // A portable copy keeps it beside the executable; an installed program keeps one per user
  // and gives a user's first start a copy of the database it delivers.
  virtual std::string SettingsDirectory() { return ExeDirectory(); }
  // The folder of the error log: beside the executable for a portable copy, else the
  // user's own, made when missing.
  virtual std::string LogDirectory() { return ExeDirectory(); }
  // True when another process of the same executable already runs.
  virtual bool PrevInstance() = 0;
  // Hidden, system and read-only files count; a folder does not.
  virtual bool FileExists(std::string_view path) const = 0;
  // Appends the bytes to the file, creating it when missing. False when it cannot be
  // opened or written; a partial line is never left behind by a failed open.
  virtual bool AppendToFile(std::string_view path, std::string_view bytes) = 0;
  // An environment variable, letter case of the name ignored as Windows does; empty when
  // unset. "username" and "computername" fall back to the user's login name and the host
  // name, which Linux keeps elsewhere.
  virtual std::string Environment(std::string_view name) const = 0;
  // Removes a variable from the environment the programs started from now on inherit. An
  // environment without variables of the program's own (the simulated one) has none to remove.
  virtual void UnsetEnvironment(std::string_view name) { (void)name; }
  // Ends the process at once: no further handler of any window runs.
  [[noreturn]] virtual void EndProgram() = 0;
};

}  // namespace varnok::platform

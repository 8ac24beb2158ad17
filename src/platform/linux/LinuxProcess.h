// The running program on Linux: its executable from /proc/self/exe, the folders of its
// files (UserFolders.h), the single-instance lock and the immediate end.
#pragma once

#include <string>
#include <string_view>

#include "platform/Process.h"

namespace varnok::platform {

// A file descriptor closed with its owner.
class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  ~UniqueFd();
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Whether the variable is "1"; either way it is gone from the environment afterwards, so
// the programs started from this one do not inherit it.
bool TakeEnvironmentFlag(const char* name);

class LinuxProcess : public Process {
 public:
  LinuxProcess();

  std::string ExeDirectory() const override;
  std::string ExeName() const override;
  // Beside the executable, or the user's XDG folders for an installed program; a user's
  // first start is given the delivered database and the log's folder is made when needed.
  std::string SettingsDirectory() override;
  std::string LogDirectory() override;
  // Takes the instance lock on the first call and keeps it for the process's life.
  bool PrevInstance() override;
  bool FileExists(std::string_view path) const override;
  bool AppendToFile(std::string_view path, std::string_view bytes) override;
  std::string Environment(std::string_view name) const override;
  void UnsetEnvironment(std::string_view name) override;
  [[noreturn]] void EndProgram() override;

  // The lock file: keyed by user and executable, so copies in other folders run side by side.
  std::string LockPath() const;
  // The socket that takes lock requests from outside, beside the lock file and keyed alike.
  std::string LockRequestPath() const;

 private:
  // A file of the running instance in $XDG_RUNTIME_DIR (the temporary folder without one).
  std::string RuntimePath(const char* extension) const;

  std::string exePath_;
  UniqueFd lock_;
};

}  // namespace varnok::platform

#include "platform/linux/LinuxProcess.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pwd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/linux/RegistryFiles.h"
#include "platform/linux/UserFolders.h"

namespace varnok::platform {

namespace fs = std::filesystem;

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

namespace {

// FNV-1a: a stable, dependency-free name for a path.
std::uint64_t Fnv1a(std::string_view text) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace

LinuxProcess::LinuxProcess() {
  std::error_code ec;
  exePath_ = fs::read_symlink("/proc/self/exe", ec).string();
}

std::string LinuxProcess::ExeDirectory() const {
  std::string dir = fs::path(exePath_).parent_path().string();
  return dir.empty() ? "/" : dir;
}

std::string LinuxProcess::ExeName() const {
  return fs::path(exePath_).stem().string();
}

std::string LinuxProcess::SettingsDirectory() {
  const ProgramFolders folders = FoldersOf(ExeDirectory());
  // Without a copy the start reports the missing database, as a portable copy's does.
  ProvideDatabase(folders);
  return folders.settings;
}

std::string LinuxProcess::LogDirectory() {
  const ProgramFolders folders = FoldersOf(ExeDirectory());
  // A log that cannot be written is no reason to stop: appending then fails quietly.
  if (folders.Installed()) MakeFolders(folders.log);
  return folders.log;
}

std::string LinuxProcess::LockPath() const {
  return RuntimePath("lock");
}

std::string LinuxProcess::LockRequestPath() const {
  return RuntimePath("sock");
}

std::string LinuxProcess::RuntimePath(const char* extension) const {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  fs::path dir;
  if (runtime != nullptr && *runtime != '\0' && fs::is_directory(runtime)) {
    dir = runtime;
  } else {
    std::error_code ec;
    dir = fs::temp_directory_path(ec);
    if (ec) dir = "/tmp";
  }
  char name[64];
  std::snprintf(name, sizeof name, "varnok-%u-%016llx.%s", static_cast<unsigned>(::getuid()),
                static_cast<unsigned long long>(Fnv1a(exePath_)), extension);
  return (dir / name).string();
}

bool LinuxProcess::PrevInstance() {
  if (lock_.valid()) return false;  // this process already holds it
  UniqueFd fd(::open(LockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  // A lock file that cannot be made says nothing about other instances: let this one run.
  if (!fd.valid()) return false;
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK;
  lock_ = std::move(fd);
  return false;
}

bool LinuxProcess::FileExists(std::string_view path) const {
  struct stat st {};
  return ::stat(std::string(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void LinuxProcess::EndProgram() {
  // No destructor or window handler may run any more; the database writes each change
  // at once, so only buffered output is left to save.
  std::fflush(nullptr);
  ::_exit(0);
}

bool LinuxProcess::AppendToFile(std::string_view path, std::string_view bytes) {
  UniqueFd fd(::open(std::string(path).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
  if (!fd.valid()) return false;
  // One write: with O_APPEND the record lands whole at the end, after any other writer's.
  const ssize_t written = ::write(fd.get(), bytes.data(), bytes.size());
  return written == static_cast<ssize_t>(bytes.size());
}

void LinuxProcess::UnsetEnvironment(std::string_view name) {
  ::unsetenv(std::string(name).c_str());
}

bool TakeEnvironmentFlag(const char* name) {
  const char* value = std::getenv(name);
  const bool on = value && std::string_view(value) == "1";
  ::unsetenv(name);
  return on;
}

std::string LinuxProcess::Environment(std::string_view name) const {
  auto same = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(a[i])) !=
          std::tolower(static_cast<unsigned char>(b[i])))
        return false;
    return true;
  };
  for (char** e = environ; e && *e; ++e) {
    const std::string_view entry(*e);
    const size_t eq = entry.find('=');
    if (eq != std::string_view::npos && same(entry.substr(0, eq), name))
      return std::string(entry.substr(eq + 1));
  }
  if (same(name, "username")) {
    if (const char* user = std::getenv("USER"); user && *user) return user;
    if (const passwd* pw = ::getpwuid(::getuid())) return pw->pw_name;
  } else if (same(name, "computername")) {
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0) return host;
  }
  return {};
}

}  // namespace varnok::platform

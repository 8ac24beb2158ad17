/*
 * Wraps the POSIX file calls that the registry stores need and reports each failure as a Windows
 * result code through ResultFromErrno. Every operation on a path refuses a relative one with
 * ERROR_PATH_NOT_FOUND. Reads and writes cut short by EINTR are retried, and a write goes through
 * a hidden temporary file that is flushed and renamed over the target.
 */
#include "platform/linux/RegistryFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/Registry.h"
#include "platform/linux/LinuxProcess.h"

namespace varnok::platform {

namespace {

// Windows result codes beyond those the logic tests for.
constexpr long ERROR_PATH_NOT_FOUND = 3;
constexpr long ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr long ERROR_GEN_FAILURE = 31;
constexpr long ERROR_DISK_FULL = 112;
constexpr long ERROR_ALREADY_EXISTS = 183;
constexpr long ERROR_FILENAME_EXCED_RANGE = 206;

// Without a home folder the paths would be relative to wherever the program was started.
bool IsAbsolute(const std::string& path) {
  return path.starts_with('/');
}

// Expects an absolute path: "/a/b" gives "/a", and "/a" gives "/".
std::string ParentOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

// write may take fewer bytes than offered, so the rest is written again until all are out.
long WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ResultFromErrno(errno);
    content.remove_prefix(static_cast<size_t>(n));
  }
  return ERROR_SUCCESS;
}

}  // namespace

// Any errno not listed becomes ERROR_GEN_FAILURE; ENOTDIR counts as not found, as when a component
// of the path is a plain file.
long ResultFromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    default:
      return ERROR_GEN_FAILURE;
  }
}

// content is cleared only once the file has opened, so a failed open leaves the caller's text as
// it was, while a failed read leaves part of the file in it.
long ReadWholeFile(const std::string& path, std::string& content) {
  if (!IsAbsolute(path)) return ERROR_PATH_NOT_FOUND;
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return ResultFromErrno(errno);
  content.clear();
  std::vector<char> chunk(16384);
  for (;;) {
    const ssize_t n = ::read(fd.get(), chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ResultFromErrno(errno);
    if (n == 0) return ERROR_SUCCESS;
    content.append(chunk.data(), static_cast<size_t>(n));
  }
}

// Works upwards by recursion: for /a/b with neither there it makes /a and then /a/b, stopping at
// the first folder that exists; a non-folder in the way gives ERROR_ACCESS_DENIED.
long MakeFolders(const std::string& path) {
  if (!IsAbsolute(path)) return ERROR_PATH_NOT_FOUND;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0)
    return S_ISDIR(st.st_mode) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
  if (path != "/") {
    if (const long parent = MakeFolders(ParentOf(path)); parent != ERROR_SUCCESS) return parent;
  }
  // EEXIST is accepted in case the folder appeared between the stat and the mkdir.
  if (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return ERROR_SUCCESS;
  return ResultFromErrno(errno);
}

long WriteFileAtomically(const std::string& path, std::string_view content, mode_t mode) {
  if (!IsAbsolute(path)) return ERROR_PATH_NOT_FOUND;
  // A hidden name without the file's extension: readers of the folder skip it.
  const size_t slash = path.find_last_of('/');
  // For /x/registry this is /x/.registry.XXXXXX; mkostemp rewrites the six X in place, so temp
  // then names the file it actually made.
  std::string temp = path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".XXXXXX";
  UniqueFd fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (!fd.valid()) return ResultFromErrno(errno);
  long result =
      ::fchmod(fd.get(), mode) == 0 ? WriteAll(fd.get(), content) : ResultFromErrno(errno);
  // The data reaches the disk before the rename makes the name point to it.
  if (result == ERROR_SUCCESS && ::fsync(fd.get()) != 0) result = ResultFromErrno(errno);
  fd = UniqueFd();
  if (result == ERROR_SUCCESS && ::rename(temp.c_str(), path.c_str()) != 0) {
    result = ResultFromErrno(errno);
  }
  // On any failure the temporary file is removed, so none is left beside the target.
  if (result != ERROR_SUCCESS) ::unlink(temp.c_str());
  return result;
}

long RemoveFile(const std::string& path) {
  if (!IsAbsolute(path)) return ERROR_PATH_NOT_FOUND;
  return ::unlink(path.c_str()) == 0 ? ERROR_SUCCESS : ResultFromErrno(errno);
}

// type and size are set even on ERROR_MORE_DATA: a 10-byte value asked with a 4-byte buffer gives
// size 10, so the caller can ask again with a large enough one.
long AnswerQuery(uint32_t valueType, std::span<const uint8_t> value, uint32_t& type,
                 std::span<uint8_t> data, uint32_t& size) {
  type = valueType;
  size = static_cast<uint32_t>(value.size());
  if (value.size() > data.size()) return ERROR_MORE_DATA;
  std::copy(value.begin(), value.end(), data.begin());
  return ERROR_SUCCESS;
}

}  // namespace varnok::platform

// Preloaded into a program under test: poses as udevd running, or not, on any machine. A
// look at udevd's control socket is a look at the file VARNOK_UDEV_CONTROL names, when it
// is set; the program itself reads no such variable. It must come before umockdev's preload,
// which calls the C library directly.
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

extern "C" int access(const char* path, int mode) {
  using Access = int (*)(const char*, int);
  static const auto next = reinterpret_cast<Access>(dlsym(RTLD_NEXT, "access"));
  const char* standIn = std::getenv("VARNOK_UDEV_CONTROL");
  if (standIn && *standIn && path && std::strcmp(path, "/run/udev/control") == 0) path = standIn;
  return next(path, mode);
}

// Preloaded into a program under test: poses as udevd running, or not, on any machine. A
// look at udevd's control socket is a look at the file VARNOK_UDEV_CONTROL names, when it
// is set; the program itself reads no such variable. It must come before umockdev's preload,
// which calls the C library directly.
#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

using Access = int (*)(const char*, int);
// Looked up as the library loads, or by the first call that comes earlier, with no guard held:
// a function-local static would hold its guard while dlsym waits for the loader's lock, which
// a thread loading a library (and calling access from a constructor) may hold while it waits
// for that guard. Two threads looking it up at once find the same function.
std::atomic<Access> next{nullptr};

Access Next() {
  Access found = next.load(std::memory_order_relaxed);
  if (!found) {
    found = reinterpret_cast<Access>(dlsym(RTLD_NEXT, "access"));
    next.store(found, std::memory_order_relaxed);
  }
  return found;
}

[[gnu::constructor]] void FindNext() {
  Next();
}

}  // namespace

extern "C" int access(const char* path, int mode) {
  const char* standIn = std::getenv("VARNOK_UDEV_CONTROL");
  if (standIn && *standIn && std::strcmp(path, "/run/udev/control") == 0) path = standIn;
  return Next()(path, mode);
}

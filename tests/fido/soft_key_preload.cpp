// Preloaded into the program by the end-to-end tests and the plug-in benchmark: a security
// key node ("/dev/hidrawN", as udev names it in the USB testbed) whose name has a file in
// $VARNOK_SOFT_KEYS is opened as the software key stored there. Every other node goes to
// libfido2's own I/O, as without the preload.
#include <dlfcn.h>
#include <fido.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "fido/SoftKey.h"

extern "C" int fido_dev_open(fido_dev_t* dev, const char* path) {
  using Open = int (*)(fido_dev_t*, const char*);
  static const auto next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "fido_dev_open"));
  const char* keys = std::getenv("VARNOK_SOFT_KEYS");
  constexpr const char* kDev = "/dev/";
  if (keys && path && std::strncmp(path, kDev, std::strlen(kDev)) == 0) {
    const std::string file = std::string(keys) + "/" + (path + std::strlen(kDev));
    if (::access(file.c_str(), R_OK) == 0) {
      varnok::test::SoftKey::AttachStored(dev);
      return next(dev, file.c_str());
    }
  }
  return next(dev, path);
}

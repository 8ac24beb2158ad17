// Preloaded into the program for a lock without a grab connection, the fallback of an X server
// that takes no more clients: every grab connection the program makes fails as it is set up
// (the step that hands xcb's descriptor number over to /dev/null). The program holds the
// keyboard on its own connection then; the crash watchdog (another program) is left alone.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>

extern "C" int dup3(int oldfd, int newfd, int flags) {
  using Dup3 = int (*)(int, int, int);
  static const auto next = reinterpret_cast<Dup3>(dlsym(RTLD_NEXT, "dup3"));
  static const bool program = std::strcmp(program_invocation_short_name, "varnok") == 0;
  struct stat st {};
  if (program && fstat(oldfd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3)) {
    errno = EMFILE;
    return -1;
  }
  return next(oldfd, newfd, flags);
}

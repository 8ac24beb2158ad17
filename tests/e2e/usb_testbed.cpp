// usb-testbed: runs a program inside umockdev's emulated sysfs and plugs USB devices in and
// out on command, so the end-to-end tests and the plug-in benchmark drive the real program's
// udev monitor without hardware or root.
//
//   usb-testbed PROGRAM [ARGS...]
//
// Commands on stdin, one a line:
//   plug VID PID [SERIAL]  a device on the next free port of root hub usb1 ("1-1", "1-2", ...),
//                          announced by an "add" uevent
//   key NODE [PORT]        makes the device a security key: a hidraw node /dev/NODE under it,
//                          marked ID_SECURITY_TOKEN=1 as udev marks a FIDO key's node, with an
//                          "add" uevent of its own (default: the device plugged last). On a
//                          real machine too the node follows its device's uevent, once the
//                          driver and udev's rules are done with it.
//   unplug [PORT]          a "remove" uevent, then the device leaves sysfs (default: the device
//                          plugged last); a key's node goes first, with a "remove" of its own
//   change [PORT]          a "change" uevent (default as for unplug)
//   now                    only the clock, to time something else against the uevents
//   quit                   (or the end of input) stops the program and removes the testbed
// Replies on stdout, one a line; T is "MONO WALL", CLOCK_MONOTONIC and CLOCK_REALTIME in
// nanoseconds, read just before the device changed (for plug: before its sysfs is written):
//   started PID | add PORT T | key PORT T | remove PORT T | change PORT T | now T | error TEXT |
//   exited STATUS (the program ended; so does usb-testbed, with the program's status)
// The program's own output goes to stderr: stdout carries the replies only.
//
// The uevents cross from this process to the program because umockdev sends each one to
// every socket its preload made in the testbed's folder for a uevent netlink socket,
// whichever process made it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <time.h>
#include <umockdev.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kPreload = "libumockdev-preload.so.0";

struct GFree {
  void operator()(gchar* text) const { g_free(text); }
};
using GText = std::unique_ptr<gchar, GFree>;

struct ObjectUnref {
  void operator()(UMockdevTestbed* testbed) const { g_object_unref(testbed); }
};
using Testbed = std::unique_ptr<UMockdevTestbed, ObjectUnref>;

long long ClockNs(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return ts.tv_sec * 1'000'000'000LL + ts.tv_nsec;
}

long long MonotonicNs() {
  return ClockNs(CLOCK_MONOTONIC);
}

// "MONO WALL": the monotonic clock for intervals, and the wall clock that the program's
// trace lines and the scripts' $EPOCHREALTIME read.
std::string Stamp() {
  const long long mono = MonotonicNs();
  const long long wall = ClockNs(CLOCK_REALTIME);
  return std::to_string(mono) + " " + std::to_string(wall);
}

void Reply(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// The testbed itself finds its devices through the preload (a parent device, the sysfs
// directory a uevent names), so this process must run under it, as umockdev-wrapper runs a
// test. The program started later inherits it together with UMOCKDEV_DIR.
// umockdev_in_mock_environment() cannot tell before a testbed exists (it looks at /sys,
// which the preload redirects only then), and it remembers its first answer.
void RunUnderPreload(char** argv) {
  const char* other = std::getenv("LD_PRELOAD");
  if (other && std::strstr(other, "libumockdev-preload")) return;
  std::string preload = kPreload;
  if (other && *other) preload += std::string(":") + other;
  setenv("LD_PRELOAD", preload.c_str(), 1);
  execv("/proc/self/exe", argv);
  std::fprintf(stderr, "usb-testbed: cannot restart under %s: %s\n", kPreload,
               std::strerror(errno));
  std::exit(1);
}

bool IsHex4(const std::string& text) {
  if (text.size() != 4) return false;
  for (unsigned char c : text)
    if (!std::isxdigit(c)) return false;
  return true;
}

class Devices {
 public:
  explicit Devices(Testbed testbed) : testbed_(std::move(testbed)) {
    // The root hub is there before the program starts, as on a real machine: no uevent
    // reaches the program for it.
    hub_ = AddDevice(
        "usb1", nullptr, {"idVendor", "1d6b", "idProduct", "0002", "busnum", "1", "devnum", "1"},
        {"DEVTYPE", "usb_device", "PRODUCT", "1d6b/2/515", "BUSNUM", "001", "DEVNUM", "001"});
  }

  bool Ok() const { return !hub_.empty(); }

  std::string Plug(const std::vector<std::string>& args) {
    if (args.size() < 2 || args.size() > 3 || !IsHex4(args[0]) || !IsHex4(args[1]))
      return "error usage: plug VID PID [SERIAL], VID and PID four hex digits";
    int port = 1;
    while (devices_.contains(PortName(port))) ++port;
    const std::string name = PortName(port);
    const std::string devnum = std::to_string(++lastDevnum_);
    char busDevnum[8];
    std::snprintf(busDevnum, sizeof busDevnum, "%03d", lastDevnum_);
    // The kernel's PRODUCT holds the IDs in hex without leading zeros ("781/5567/100").
    const std::string product = HexTrim(args[0]) + "/" + HexTrim(args[1]) + "/100";
    std::vector<std::string> attributes = {"idVendor", args[0], "idProduct", args[1],
                                           "busnum",   "1",     "devnum",    devnum};
    std::vector<std::string> properties = {"DEVTYPE",      "usb_device", "PRODUCT",     product,
                                           "BUSNUM",       "001",        "DEVNUM",      busDevnum,
                                           "ID_VENDOR_ID", args[0],      "ID_MODEL_ID", args[1]};
    if (args.size() == 3) {
      attributes.insert(attributes.end(), {"serial", args[2]});
      properties.insert(properties.end(), {"ID_SERIAL_SHORT", args[2]});
    }
    const std::string stamp = Stamp();
    const std::string path = AddDevice(name, hub_.c_str(), attributes, properties);
    if (path.empty()) return "error the testbed refused the device";
    devices_[name] = path;
    order_.push_back(name);
    return "add " + name + " " + stamp;
  }

  std::string Key(const std::vector<std::string>& args) {
    if (args.empty() || args[0].find('/') != std::string::npos)
      return "error usage: key NODE [PORT]";
    const auto name = Pick({args.begin() + 1, args.end()});
    if (!name) return "error no such device";
    if (nodes_.contains(*name)) return "error the device has a key node already";
    const std::string stamp = Stamp();
    const std::string path = AddDevice("hidraw", args[0], devices_[*name].c_str(), {},
                                       {"DEVNAME", "/dev/" + args[0], "ID_SECURITY_TOKEN", "1"});
    if (path.empty()) return "error the testbed refused the key node";
    nodes_[*name] = path;
    return "key " + *name + " " + stamp;
  }

  std::string Unplug(const std::vector<std::string>& args) {
    const auto name = Pick(args);
    if (!name) return "error no such device";
    const std::string path = devices_[*name];
    // As the kernel does it: the removal is announced while sysfs still holds the device,
    // and it is gone before a listener gets to read it.
    const std::string stamp = Stamp();
    if (auto node = nodes_.find(*name); node != nodes_.end()) {
      umockdev_testbed_uevent(testbed_.get(), node->second.c_str(), "remove");
      umockdev_testbed_remove_device(testbed_.get(), node->second.c_str());
      nodes_.erase(node);
    }
    umockdev_testbed_uevent(testbed_.get(), path.c_str(), "remove");
    umockdev_testbed_remove_device(testbed_.get(), path.c_str());
    devices_.erase(*name);
    std::erase(order_, *name);
    return "remove " + *name + " " + stamp;
  }

  std::string Change(const std::vector<std::string>& args) {
    const auto name = Pick(args);
    if (!name) return "error no such device";
    const std::string stamp = Stamp();
    umockdev_testbed_uevent(testbed_.get(), devices_[*name].c_str(), "change");
    return "change " + *name + " " + stamp;
  }

 private:
  static std::string PortName(int port) { return "1-" + std::to_string(port); }

  static std::string HexTrim(const std::string& hex) {
    const auto first = hex.find_first_not_of('0');
    std::string trimmed = first == std::string::npos ? "0" : hex.substr(first);
    for (char& c : trimmed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return trimmed;
  }

  std::optional<std::string> Pick(const std::vector<std::string>& args) const {
    if (args.size() > 1) return std::nullopt;
    if (args.empty()) {
      if (order_.empty()) return std::nullopt;
      return order_.back();
    }
    if (!devices_.contains(args[0])) return std::nullopt;
    return args[0];
  }

  // Returns the device's sysfs path, empty when the testbed refused it.
  std::string AddDevice(const std::string& name, const char* parent,
                        const std::vector<std::string>& attributes,
                        const std::vector<std::string>& properties) {
    return AddDevice("usb", name, parent, attributes, properties);
  }
  std::string AddDevice(const char* subsystem, const std::string& name, const char* parent,
                        const std::vector<std::string>& attributes,
                        const std::vector<std::string>& properties) {
    const auto terminated = [](const std::vector<std::string>& pairs) {
      std::vector<gchar*> list;
      for (const auto& text : pairs) list.push_back(const_cast<gchar*>(text.c_str()));
      list.push_back(nullptr);
      return list;
    };
    auto attributeList = terminated(attributes);
    auto propertyList = terminated(properties);
    GText path(umockdev_testbed_add_devicev(testbed_.get(), subsystem, name.c_str(), parent,
                                            attributeList.data(), propertyList.data()));
    return path ? path.get() : "";
  }

  Testbed testbed_;
  std::string hub_;
  std::map<std::string, std::string> devices_;  // port name -> sysfs path
  std::map<std::string, std::string> nodes_;    // port name -> its key node's sysfs path
  std::vector<std::string> order_;              // port names, oldest first
  int lastDevnum_ = 1;
};

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Waits up to `ms` for the child to end; its wait status, or nullopt.
std::optional<int> Reap(pid_t child, int signals, int ms) {
  const long long deadline = MonotonicNs() + ms * 1'000'000LL;
  for (;;) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) return status;
    const long long left = (deadline - MonotonicNs()) / 1'000'000;
    if (left <= 0) return std::nullopt;
    pollfd fd{signals, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left)) > 0) {
      signalfd_siginfo info;
      if (read(signals, &info, sizeof info) < 0 && errno != EAGAIN) return std::nullopt;
    }
  }
}

int ExitCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 1;
}

// Starts the program with stdin from /dev/null and stdout joined to stderr, and with the
// signals this process takes as input back to their defaults. 0 when it cannot be started.
pid_t Spawn(char** argv, int devNull) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, devNull, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&files, STDERR_FILENO, STDOUT_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t child = 0;
  const int error = posix_spawnp(&child, argv[0], &files, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    std::fprintf(stderr, "usb-testbed: cannot start %s: %s\n", argv[0], std::strerror(error));
    return 0;
  }
  return child;
}

// Runs one command line; false for quit.
bool Command(Devices& devices, const std::string& line) {
  std::vector<std::string> words = Words(line);
  if (words.empty()) return true;
  const std::string command = words[0];
  words.erase(words.begin());
  if (command == "plug") {
    Reply(devices.Plug(words));
  } else if (command == "key") {
    Reply(devices.Key(words));
  } else if (command == "unplug") {
    Reply(devices.Unplug(words));
  } else if (command == "change") {
    Reply(devices.Change(words));
  } else if (command == "now") {
    Reply("now " + Stamp());
  } else if (command == "quit") {
    return false;
  } else {
    Reply("error unknown command " + command);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: usb-testbed PROGRAM [ARGS...]  (commands on stdin)\n");
    return 2;
  }
  RunUnderPreload(argv);

  // Opened before the testbed exists: afterwards the preload looks for /dev in the testbed.
  const int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
  // Signals arrive as input, so a stop by SIGTERM (the tests' cleanup) also stops the
  // program and removes the testbed's folder. A reader that went away is no reason to die.
  sigset_t handled;
  sigemptyset(&handled);
  for (int s : {SIGCHLD, SIGTERM, SIGINT, SIGHUP}) sigaddset(&handled, s);
  sigprocmask(SIG_BLOCK, &handled, nullptr);
  const int signals = signalfd(-1, &handled, SFD_CLOEXEC | SFD_NONBLOCK);
  signal(SIGPIPE, SIG_IGN);

  Devices devices{Testbed(umockdev_testbed_new())};
  if (devNull < 0 || signals < 0 || !umockdev_in_mock_environment() || !devices.Ok()) {
    std::fprintf(stderr, "usb-testbed: cannot set up the testbed\n");
    return 1;
  }

  const pid_t child = Spawn(argv + 1, devNull);
  if (child == 0) return 1;
  Reply("started " + std::to_string(child));

  std::string pending;
  std::optional<int> status;
  bool stop = false;
  while (!stop && !status) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signals, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents & POLLIN) {
      signalfd_siginfo info;
      while (read(signals, &info, sizeof info) == sizeof info) {
        if (info.ssi_signo != SIGCHLD) stop = true;
      }
      int reaped = 0;
      if (waitpid(child, &reaped, WNOHANG) == child) status = reaped;
    }
    if (!stop && !status && (fds[0].revents & (POLLIN | POLLHUP))) {
      char buffer[4096];
      const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
      if (got <= 0) {
        stop = true;
        continue;
      }
      pending.append(buffer, static_cast<size_t>(got));
      for (size_t end; !stop && (end = pending.find('\n')) != std::string::npos;) {
        stop = !Command(devices, pending.substr(0, end));
        pending.erase(0, end + 1);
      }
    }
  }

  const bool endedByItself = status.has_value();
  if (!status) {
    kill(child, SIGTERM);
    status = Reap(child, signals, 5000);
    if (!status) {
      kill(child, SIGKILL);
      status = Reap(child, signals, 5000);
    }
  }
  Reply("exited " + std::to_string(status ? ExitCode(*status) : -1));
  // Stopped on request: that went well, whatever the program said to SIGTERM.
  return endedByItself ? ExitCode(*status) : 0;
}

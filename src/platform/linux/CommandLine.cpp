#include "platform/linux/CommandLine.h"

#include <cstdio>

#include "platform/linux/LockRequests.h"

namespace varnok::platform {

namespace {

constexpr const char* kUsage =
    "用法：varnok [--lock | --help]\n"
    "  无参数    在后台运行 Varnok\n"
    "  --lock    让正在运行的 Varnok 锁定屏幕\n"
    "  --help    显示此说明\n";
constexpr const char* kNoInstance = "varnok：Varnok 没有运行，无法锁定屏幕。\n";
constexpr const char* kRefused = "varnok：Varnok 拒绝了锁定屏幕的请求。\n";

// The lock itself is quick; a running instance busy elsewhere (a sleep being held) gets
// this long before the request counts as refused.
constexpr int kAnswerTimeoutMs = 10000;

Command ParseOne(const std::string& arg) {
  if (arg == "--lock") return Command::Lock;
  if (arg == "--help" || arg == "-h") return Command::Help;
  return Command::Unknown;
}

// The argument named in the refusal: the first that is no option, else the one too many.
std::string Refused(const std::vector<std::string>& args) {
  for (const std::string& arg : args)
    if (ParseOne(arg) == Command::Unknown) return arg;
  return args.size() > 1 ? args[1] : std::string();
}

}  // namespace

Command ParseCommandLine(const std::vector<std::string>& args) {
  if (args.empty()) return Command::Run;
  return args.size() == 1 ? ParseOne(args[0]) : Command::Unknown;
}

std::optional<int> RunCommand(Command command, const std::vector<std::string>& args,
                              const std::string& lockRequestPath) {
  switch (command) {
    case Command::Run:
      return std::nullopt;
    case Command::Help:
      std::fputs(kUsage, stdout);
      return 0;
    case Command::Unknown:
      std::fprintf(stderr, "varnok：无法识别的参数“%s”\n%s", Refused(args).c_str(), kUsage);
      return 2;
    case Command::Lock:
      switch (RequestLock(lockRequestPath, kAnswerTimeoutMs)) {
        case LockRequestResult::Locked:
          return 0;
        case LockRequestResult::NoInstance:
          std::fputs(kNoInstance, stderr);
          return 1;
        case LockRequestResult::Refused:
          std::fputs(kRefused, stderr);
          return 1;
      }
  }
  return 1;
}

}  // namespace varnok::platform

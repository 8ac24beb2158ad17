// The program's command line: no argument runs the program, `--lock` asks the running
// instance to lock, `--help` shows the usage. Anything else is refused with the usage.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace varnok::platform {

enum class Command { Run, Lock, Help, Unknown };

Command ParseCommandLine(const std::vector<std::string>& args);

// Carries out a command that starts no program of its own and returns the exit status
// (messages on stdout for `--help`, on stderr otherwise); nothing for Command::Run.
// `lockRequestPath` is the running instance's socket.
std::optional<int> RunCommand(Command command, const std::vector<std::string>& args,
                              const std::string& lockRequestPath);

}  // namespace varnok::platform

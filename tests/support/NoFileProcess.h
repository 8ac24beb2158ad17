// A process whose files can never be written, for skin painting tests and benchmarks: an
// error report still shows its box, its log record is lost.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/Process.h"

namespace varnok::fakes {

class NoFileProcess : public platform::Process {
 public:
  std::string ExeDirectory() const override { return "/nowhere"; }
  std::string ExeName() const override { return "varnok"; }
  bool PrevInstance() override { return false; }
  bool FileExists(std::string_view) const override { return false; }
  bool AppendToFile(std::string_view, std::string_view) override { return false; }
  std::string Environment(std::string_view) const override { return {}; }
  [[noreturn]] void EndProgram() override { std::abort(); }
};

}  // namespace varnok::fakes

// The transcript of the simulated desktop: one line for every effect, in order.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace varnok::sim {

// "TEXT" with \" and \\ escaped, line breaks as \n and zero bytes as \0, so a line stays
// one line.
std::string Quote(std::string_view text);

class Transcript {
 public:
  explicit Transcript(std::ostream& out) : out_(out) {}
  // Writes one line; `prefix` names a second program instance ("[2] "), empty for the first.
  void Line(std::string_view prefix, std::string_view line);
  // From now on `folder` (the executable's, a fresh one for every run) is written as
  // $EXEDIR, so that a transcript is the same from run to run.
  void NameFolder(std::string folder) { folder_ = std::move(folder); }

 private:
  std::ostream& out_;
  std::string folder_;
};

}  // namespace varnok::sim

// The transcript of the simulated desktop: one line for every effect, in order.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace varnok::sim {

// "TEXT" with \" and \\ escaped, and line breaks as \n, so a line stays one line.
std::string Quote(std::string_view text);

class Transcript {
 public:
  explicit Transcript(std::ostream& out) : out_(out) {}
  // Writes one line; `prefix` names a second program instance ("[2] "), empty for the first.
  void Line(std::string_view prefix, std::string_view line) {
    out_ << prefix << line << '\n';
    out_.flush();
  }

 private:
  std::ostream& out_;
};

}  // namespace varnok::sim

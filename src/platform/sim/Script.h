// Reading varnok-sim scripts: one command per line, words and quoted texts.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace varnok::sim {

class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Word {
  std::string text;
  bool quoted = false;
};

// Splits a line into words; "#" outside a text starts a comment. Throws ScriptError
// for an unterminated text or an unknown escape.
std::vector<Word> SplitLine(std::string_view line);

// "frmMain.ComboKey(3)" → {"frmMain", "ComboKey(3)"}; nullopt when there is no dot.
struct ControlPath {
  std::string form;
  std::string control;
};
std::optional<ControlPath> ParseControlPath(std::string_view text);

}  // namespace varnok::sim

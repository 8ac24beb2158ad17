/*
 * Formats the simulator's transcript lines. Quote escapes a text so that it stays on one line.
 * Line writes the prefix and the text, with every occurrence of the named folder replaced by
 * $EXEDIR, and flushes after each line.
 */
#include "platform/sim/Transcript.h"

namespace varnok::sim {

std::string Quote(std::string_view text) {
  std::string out = "\"";
  // Only the five characters below are escaped. Other control characters, such as a tab, pass
  // through unchanged.
  for (char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\0':  // inside a registry value of several texts
        out += "\\0";
        break;
      default:
        out += c;
    }
  }
  out += '"';
  return out;
}

void Transcript::Line(std::string_view prefix, std::string_view line) {
  static constexpr std::string_view kAlias = "$EXEDIR";
  std::string text(line);
  // An empty folder would match at every position, so no replacement is made until NameFolder sets
  // one.
  if (!folder_.empty())
    for (size_t at = text.find(folder_); at != std::string::npos;
         at = text.find(folder_, at + kAlias.size()))
      text.replace(at, folder_.size(), kAlias);
  out_ << prefix << text << '\n';
  // Each line reaches the stream as soon as it is written.
  out_.flush();
}

}  // namespace varnok::sim

/*
 * Reads script lines. SplitLine makes one pass over a line: blanks separate words, '#' ends the
 * line, and a quoted text keeps its blanks and accepts only the escapes \" and \\.
 * ParseControlPath splits a path at its first dot.
 */
#include "platform/sim/Script.h"

namespace varnok::sim {

std::vector<Word> SplitLine(std::string_view line) {
  std::vector<Word> words;
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      Word w{"", true};
      ++i;
      for (;;) {
        if (i >= line.size()) throw ScriptError("unterminated text");
        const char d = line[i++];
        if (d == '"') break;
        if (d == '\\') {
          if (i >= line.size()) throw ScriptError("unterminated text");
          const char e = line[i++];
          if (e != '"' && e != '\\') throw ScriptError(std::string("unknown escape \\") + e);
          w.text += e;
        } else {
          w.text += d;
        }
      }
      words.push_back(std::move(w));
    } else {
      Word w;
      // An unquoted word runs until the next blank, so '#' or '"' inside it stays part of it: a#b
      // is one word.
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
        w.text += line[i++];
      words.push_back(std::move(w));
    }
  }
  return words;
}

std::optional<ControlPath> ParseControlPath(std::string_view text) {
  // The text is split at the first dot only, so "a.b.c" gives {"a", "b.c"}. ".x" and "x." are
  // refused.
  const size_t dot = text.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == text.size()) return std::nullopt;
  return ControlPath{std::string(text.substr(0, dot)), std::string(text.substr(dot + 1))};
}

}  // namespace varnok::sim

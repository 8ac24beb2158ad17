// Lines of a varnok-sim script: words and quoted texts, control paths, key combinations.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sim/KeyCombo.h"
#include "platform/sim/Script.h"
#include "tests/fuzz/FuzzCheck.h"

using namespace varnok::sim;
using varnok::fuzz::Require;

namespace {

// A word written back the way a script would hold it.
std::string Written(const Word& word) {
  // A bare word goes out unchanged, since CheckWord holds it to no blanks; a quoted one gets a
  // backslash before each quote and backslash, so a"b is written "a\"b".
  if (!word.quoted) return word.text;
  std::string out = "\"";
  for (char c : word.text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

void CheckWord(const Word& word) {
  if (!word.quoted) {
    Require(!word.text.empty(), "a bare word is never empty");
    Require(word.text.find_first_of(" \t\r") == std::string::npos, "no blank in a bare word");
  }
  if (const auto path = ParseControlPath(word.text)) {
    Require(!path->form.empty() && !path->control.empty(), "both halves of a path");
    Require(path->form + "." + path->control == word.text, "a path is its two halves");
  }
  if (const auto combo = ParseKeyCombo(word.text)) {
    Require(combo->key > 0 && combo->key < 256, "a combination's key is a virtual key");
    // The key and each modifier take at least one character of the word, so a word of n characters
    // carries fewer than n modifiers.
    Require(combo->modifiers.size() < word.text.size(), "one modifier a piece");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view script(reinterpret_cast<const char*>(data), size);
  while (!script.empty()) {
    const size_t end = script.find('\n');
    const std::string_view line = script.substr(0, end);
    // substr(0, npos) takes the rest of a last line without a newline; a trailing newline also
    // empties the view, so no empty line is split after it.
    script = end == std::string_view::npos ? std::string_view() : script.substr(end + 1);
    std::vector<Word> words;
    try {
      words = SplitLine(line);
    } catch (const ScriptError&) {
      continue;
    }
    std::string again;
    for (const Word& word : words) {
      CheckWord(word);
      again += Written(word) + ' ';
    }
    // Each word is followed by a space, so this line ends in a blank; this call is not caught, so
    // a throw on text made from accepted words ends the run like a crash.
    const std::vector<Word> back = SplitLine(again);
    Require(back.size() == words.size(), "written words split into as many words");
    for (size_t i = 0; i < back.size(); ++i)
      Require(back[i].text == words[i].text && back[i].quoted == words[i].quoted,
              "written words split into the same words");
  }
  return 0;
}

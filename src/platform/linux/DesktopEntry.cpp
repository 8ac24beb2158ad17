/*
 * Converts between plain strings and the quoted, escaped text of a Desktop Entry file. Writing
 * goes QuoteArgument then EscapeValue inside AutostartEntry; reading goes FindKey, UnescapeValue
 * then SplitExec inside CommandOf. A command written by AutostartEntry therefore comes back whole:
 * /opt/v run becomes Exec="/opt/v run" and reads back as /opt/v run.
 */
#include "platform/linux/DesktopEntry.h"

namespace varnok::platform::desktop {

namespace {

// Characters that make an Exec argument need quotes.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
// Characters escaped by a backslash inside quotes.
constexpr std::string_view kEscapedInQuotes = "\"`$\\";

bool IsSeparator(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

std::string_view TrimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::string QuoteArgument(std::string_view argument) {
  // a b becomes "a b", say "hi" becomes "say \"hi\"", 50% stays unquoted as 50%%, and an empty
  // argument becomes "".
  const bool quote = argument.empty() || argument.find_first_of(kReserved) != std::string::npos;
  std::string out = quote ? "\"" : "";
  for (char c : argument) {
    if (quote && kEscapedInQuotes.find(c) != std::string_view::npos) out += '\\';
    out += c;
    if (c == '%') out += '%';
  }
  if (quote) out += '"';
  return out;
}

// "a b" %f c%%d gives two arguments, a b and c%d; "" gives one empty argument; a backslash outside
// quotes is kept as an ordinary character.
std::vector<std::string> SplitExec(std::string_view exec) {
  std::vector<std::string> args;
  std::string current;
  bool started = false;  // an argument has begun, perhaps as "" or as a dropped field code
  bool quoted = false;   // it held quotes, so it stays even when empty
  bool inQuotes = false;
  auto finish = [&] {
    if (!current.empty() || quoted) args.push_back(std::move(current));
    current.clear();
    started = quoted = false;
  };
  for (size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    const bool hasNext = i + 1 < exec.size();
    // A field code is checked first, even inside quotes: %% adds one %, and any other %X is
    // skipped but still starts an argument. A % at the very end is kept as it is.
    if (c == '%' && hasNext) {
      if (exec[i + 1] == '%') current += '%';
      ++i;
      started = true;
    } else if (inQuotes) {
      if (c == '"') {
        inQuotes = false;
      } else if (c == '\\' && hasNext && kEscapedInQuotes.find(exec[i + 1]) != std::string::npos) {
        current += exec[++i];
      } else {
        current += c;
      }
    } else if (IsSeparator(c)) {
      // A run of separators adds nothing, and an argument made only of dropped codes, such as %f
      // alone, is not kept.
      if (started) finish();
    } else if (c == '"') {
      inQuotes = quoted = started = true;
    } else {
      current += c;
      started = true;
    }
  }
  if (started) finish();
  return args;
}

std::string EscapeValue(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    switch (value[i]) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case ' ':
        // Only a leading space needs \s: inner spaces survive, while TrimBlanks in FindKey would
        // strip a leading one, so " x" is written \sx.
        out += i == 0 ? "\\s" : " ";
        break;
      default:
        out += value[i];
    }
  }
  return out;
}

std::string UnescapeValue(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    // A lone trailing backslash is copied as it is.
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    switch (value[i + 1]) {
      case '\\':
        out += '\\';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case 's':
        out += ' ';
        break;
      default:
        out += value[i];
        continue;  // keep the backslash; the next one is read as usual
    }
    ++i;
  }
  return out;
}

std::string AutostartEntry(std::string_view name, std::string_view command) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" +
         EscapeValue(name) + "\nExec=" + EscapeValue(QuoteArgument(command)) +
         "\nX-GNOME-Autostart-enabled=true\n";
}

std::optional<std::string> FindKey(std::string_view fileText, std::string_view key) {
  bool inMainGroup = false;
  while (!fileText.empty()) {
    const size_t end = fileText.find('\n');
    std::string_view line = fileText.substr(0, end);
    fileText = end == std::string_view::npos ? std::string_view{} : fileText.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = TrimBlanks(line);
    if (line.starts_with('[')) {
      inMainGroup = line == "[Desktop Entry]";
      continue;
    }
    const size_t eq = line.find('=');
    // Keys count only after a [Desktop Entry] header and before the next group; the first matching
    // key wins, and a localized key such as Exec[de] never equals Exec.
    if (!inMainGroup || line.starts_with('#') || eq == std::string_view::npos) continue;
    if (TrimBlanks(line.substr(0, eq)) == key) return std::string(TrimBlanks(line.substr(eq + 1)));
  }
  return std::nullopt;
}

std::string CommandOf(std::string_view fileText) {
  const std::optional<std::string> exec = FindKey(fileText, "Exec");
  if (!exec) return {};
  std::string command;
  for (const std::string& arg : SplitExec(UnescapeValue(*exec))) {
    if (!command.empty()) command += ' ';
    command += arg;
  }
  return command;
}

}  // namespace varnok::platform::desktop

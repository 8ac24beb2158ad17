// The pieces of the Desktop Entry format that an autostart entry needs: quoting one argument
// of an Exec line, escaping a string value, and the way back. Pure text, no files.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnok::platform::desktop {

// One argument of an Exec line: in double quotes (with ", `, $ and \ escaped by a backslash)
// when it holds a reserved character or is empty; every % doubled, as field codes need.
std::string QuoteArgument(std::string_view argument);

// The arguments of an (unescaped) Exec value: double quotes undone, %% read as %, other
// field codes dropped (they stand for nothing when no file is given).
std::vector<std::string> SplitExec(std::string_view exec);

// A value of type string as it is written in the file: \\, \n, \t, \r, and \s for a
// leading space that would otherwise be lost.
std::string EscapeValue(std::string_view value);
// The reverse; an unknown escape stays as it is.
std::string UnescapeValue(std::string_view value);

// The autostart entry of `name` that starts `command`, taken whole as one argument.
std::string AutostartEntry(std::string_view name, std::string_view command);

// The raw value of `key` in the [Desktop Entry] group of a file.
std::optional<std::string> FindKey(std::string_view fileText, std::string_view key);

// What an entry starts: its Exec line's arguments joined by spaces (empty without one).
std::string CommandOf(std::string_view fileText);

}  // namespace varnok::platform::desktop

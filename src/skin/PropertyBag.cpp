/*
 * Parses and prints the text form of a property bag and stores its entries in a vector kept in
 * insertion order. Parse works line by line: it trims each line, skips blanks and comments, splits
 * at the first "=", checks the key and rejects duplicates, then types the value by its suffix.
 * ValueText is the inverse of ParseValue, so Text output parses back to an equal bag. Write and
 * Find search the vector linearly with case-sensitive key comparison.
 */
#include "skin/PropertyBag.h"

#include <charconv>
#include <cstdio>

namespace varnok::skin {
namespace {

// Only space and tab count as blanks; a CR is removed before trimming, in Parse.
bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Trims both ends; a line of blanks trims to the empty view.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The first character must be a letter or "_", so "1Key" fails while "_1" passes.
bool IsKey(std::string_view key) {
  if (key.empty() || !IsLetter(key.front())) return false;
  for (char c : key) {
    if (!IsLetter(c) && !IsDigit(c)) return false;
  }
  return true;
}

// A whole decimal number with an optional leading minus, within T's range.
template <typename T>
std::optional<T> Decimal(std::string_view digits) {
  // The digit check runs before from_chars, so "+5" or " 5" is rejected even where from_chars
  // might take part of it.
  std::string_view unsigned_part = digits.starts_with('-') ? digits.substr(1) : digits;
  if (unsigned_part.empty()) return std::nullopt;
  for (char c : unsigned_part) {
    if (!IsDigit(c)) return std::nullopt;
  }
  T value{};
  // A number out of T's range fails here: "40000%" gives nothing, since 40000 exceeds int16_t.
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// Parses as unsigned so that all eight hex digits fit, then keeps the bits: "8000000F" gives
// -2147483633.
std::optional<int32_t> Hex32(std::string_view digits) {
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  uint32_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::optional<PropertyValue> ParseValue(std::string_view text) {
  // Booleans match only this exact letter case; "true" is not a value.
  if (text == "True") return PropertyValue(true);
  if (text == "False") return PropertyValue(false);
  // Every other form needs at least a digit and its suffix; a single character cannot be a value.
  if (text.size() < 2) return std::nullopt;
  const char suffix = text.back();
  const std::string_view body = text.substr(0, text.size() - 1);
  if (suffix == '%') {
    // "16%" gives int16_t 16, and "-%" fails because Decimal finds no digits after the minus.
    if (auto v = Decimal<int16_t>(body)) return PropertyValue(*v);
  } else if (suffix == '&') {
    // The "&H" prefix is tested first; otherwise "&H10&" would fall into the decimal branch and
    // fail there.
    if (body.starts_with("&H")) {
      if (auto v = Hex32(body.substr(2))) return PropertyValue(*v);
    } else if (auto v = Decimal<int32_t>(body)) {
      return PropertyValue(*v);
    }
  }
  return std::nullopt;
}

std::string ValueText(const PropertyValue& value) {
  if (const bool* b = std::get_if<bool>(&value)) return *b ? "True" : "False";
  if (const int16_t* i = std::get_if<int16_t>(&value)) return std::to_string(*i) + "%";
  const int32_t v = std::get<int32_t>(value);
  // Values from 0 to 65535 are written in decimal; -1 becomes "&HFFFFFFFF&" and 70000 becomes
  // "&H00011170&", and both read back as the same int32_t.
  if (v >= 0 && v <= 0xFFFF) return std::to_string(v) + "&";
  char hex[16];
  // "&H", eight digits, "&" and the terminator take 12 bytes, well inside the 16.
  std::snprintf(hex, sizeof hex, "&H%08X&", static_cast<uint32_t>(v));
  return hex;
}

}  // namespace

std::variant<PropertyBag, BagError> PropertyBag::Parse(std::string_view text) {
  PropertyBag bag;
  // Counts every line, blank and comment lines included, so a BagError line number matches the
  // text.
  int number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without LF is still read; a final LF leaves text empty and ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = Trim(line);
    if (line.empty() || line.front() == '#') continue;

    // The split is at the first "=", so a value that contains "=" fails later as "not a value".
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return BagError{number, "no \"=\" after the key"};
    const std::string_view key = Trim(line.substr(0, eq));
    if (!IsKey(key)) return BagError{number, "not a key: \"" + std::string(key) + "\""};
    // Duplicates are found only against earlier lines, so the error names the line of the second
    // occurrence.
    if (bag.Find(key) != nullptr)
      return BagError{number, "key given twice: \"" + std::string(key) + "\""};
    const std::string_view value = Trim(line.substr(eq + 1));
    auto parsed = ParseValue(value);
    if (!parsed) return BagError{number, "not a value: \"" + std::string(value) + "\""};
    bag.entries_.push_back({std::string(key), *parsed});
  }
  // An empty text, or one of only blanks and comments, gives an empty bag.
  return bag;
}

std::string PropertyBag::Text() const {
  std::string text;
  // Keys are written as stored, and since Write accepts any text, a key that IsKey would reject
  // here cannot be parsed back.
  for (const Entry& entry : entries_) text += entry.key + " = " + ValueText(entry.value) + "\n";
  return text;
}

// An existing key is overwritten where it stands, so the bag's order is that of first writing.
void PropertyBag::Write(std::string_view key, PropertyValue value) {
  for (Entry& entry : entries_) {
    if (entry.key == key) {
      entry.value = value;
      return;
    }
  }
  entries_.push_back({std::string(key), value});
}

// The result points into entries_, so a later Write that appends may invalidate it.
const PropertyValue* PropertyBag::Find(std::string_view key) const {
  for (const Entry& entry : entries_) {
    if (entry.key == key) return &entry.value;
  }
  return nullptr;
}

}  // namespace varnok::skin

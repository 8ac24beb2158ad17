// The property bag of one skin control: its stored properties as key -> typed value, kept in
// the order they were written, and the small text form in which a window's design carries it.
//
// Text form, one entry a line:
//
//   line    = blank | comment | entry
//   comment = optional blanks, "#", anything
//   entry   = blanks key blanks "=" blanks value blanks
//   key     = letter or "_", then letters, digits or "_"    (letter case counts)
//   value   = "True" | "False"                              boolean
//           | ["-"] digits "%"                              16-bit integer
//           | ["-"] digits "&"                              32-bit integer
//           | "&H" 1 to 8 hex digits "&"                    32-bit integer, its bit pattern
//
// Blanks are spaces and tabs; lines end with LF or CR LF. A key appears once. The type is part
// of the value, so a 16-bit "16%" never reads as a 32-bit value. Writing puts 32-bit values
// from 0 to 65535 in decimal and all others (colours, negatives) as eight hex digits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace varnok::skin {

using PropertyValue = std::variant<int32_t, int16_t, bool>;

template <typename T>
concept PropertyType =
    std::is_same_v<T, int32_t> || std::is_same_v<T, int16_t> || std::is_same_v<T, bool>;

// Why a text did not parse: the 1-based line and what is wrong with it.
struct BagError {
  int line = 0;
  std::string reason;

  bool operator==(const BagError&) const = default;
};

class PropertyBag {
 public:
  struct Entry {
    std::string key;
    PropertyValue value;

    bool operator==(const Entry&) const = default;
  };

  // The bag of a text, or the first malformed line.
  static std::variant<PropertyBag, BagError> Parse(std::string_view text);
  // The text form, one line a key in the bag's order, each ended by LF.
  std::string Text() const;

  // Stores the value; a key already present keeps its place.
  void Write(std::string_view key, PropertyValue value);
  const PropertyValue* Find(std::string_view key) const;

  // The stored value, or `def` when the key is missing; nothing when the key holds a value of
  // another type.
  template <PropertyType T>
  std::optional<T> Read(std::string_view key, T def) const {
    const PropertyValue* value = Find(key);
    if (value == nullptr) return def;
    if (const T* typed = std::get_if<T>(value)) return *typed;
    return std::nullopt;
  }

  const std::vector<Entry>& Entries() const { return entries_; }
  bool operator==(const PropertyBag&) const = default;

 private:
  std::vector<Entry> entries_;
};

}  // namespace varnok::skin

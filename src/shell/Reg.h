// The registry module: write one value (creating its key), read one value as text, delete
// one value. The program uses it for its autorun value "Varnok" under the Run key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/Registry.h"

namespace varnok::shell {

// A value to write: text (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ), bytes (REG_BINARY) or a
// number (REG_DWORD).
using RegValue = std::variant<std::string, std::vector<uint8_t>, int64_t>;

// Eight upper-case hexadecimal digits, most significant first.
std::string ToHex8(uint32_t number);

class Reg {
 public:
  explicit Reg(platform::Registry& registry) : registry_(registry) {}

  // The key last opened or created (0 when that failed), and the result of the last create
  // or write in SetKeyValue.
  platform::HKEY RegKeyHandle = 0;
  long RegLastResult = 0;

  // Creates or opens the key and writes the value. Types other than REG_SZ, REG_EXPAND_SZ,
  // REG_BINARY, REG_DWORD and REG_MULTI_SZ write nothing and succeed; a REG_DWORD outside
  // 0 to 4294967295, or a value of the wrong kind for its type, writes nothing and fails.
  bool SetKeyValue(platform::HKEY hive, std::string_view keyPath, std::string_view valueName,
                   const RegValue& value, uint32_t type);

  // The value as text, spaces trimmed: texts as they are, bytes as "XX " pairs, a REG_DWORD
  // as its unsigned decimal digits. `type` goes in as the type expected and comes back as
  // the type found; a missing value reads as the empty text and leaves `type` alone.
  std::string GetKeyValue(platform::HKEY hive, std::string_view keyPath, std::string_view valueName,
                          uint32_t& type);

  // True when the value was there and is gone.
  bool DeleteKeyValue(platform::HKEY hive, std::string_view keyPath, std::string_view valueName);

 private:
  long WriteValue(std::string_view valueName, const RegValue& value, uint32_t type);
  void CloseKey();

  platform::Registry& registry_;
};

}  // namespace varnok::shell

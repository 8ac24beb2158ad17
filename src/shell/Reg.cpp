#include "shell/Reg.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace varnok::shell {

using namespace platform;

namespace {

// What GetKeyValue reads into first, as Windows programs commonly do.
constexpr uint32_t kBufferSize = 1024;
constexpr int64_t kDwordMax = 4294967295;

bool IsTextType(uint32_t type) {
  return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

uint8_t HexByte(std::string_view digits) {
  uint8_t byte = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), byte, 16);
  return byte;
}

std::string TrimSpaces(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

}  // namespace

std::string ToHex8(uint32_t number) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex(8, '0');
  for (int i = 7; i >= 0; --i) {
    hex[i] = kDigits[number % 16];
    number /= 16;
  }
  return hex;
}

bool Reg::SetKeyValue(HKEY hive, std::string_view keyPath, std::string_view valueName,
                      const RegValue& value, uint32_t type) {
  // The class text of a key the program creates is the decimal digits of the value type.
  RegKeyHandle = 0;
  RegLastResult = registry_.RegCreateKeyEx(hive, keyPath, std::to_string(type), 0, KEY_READ_WRITE,
                                           RegKeyHandle);
  if (RegLastResult == ERROR_SUCCESS) RegLastResult = WriteValue(valueName, value, type);
  CloseKey();
  return RegLastResult == ERROR_SUCCESS;
}

long Reg::WriteValue(std::string_view valueName, const RegValue& value, uint32_t type) {
  if (IsTextType(type)) {
    const auto* text = std::get_if<std::string>(&value);
    if (text == nullptr) return ERROR_INVALID_PARAMETER;
    // Texts are stored with their terminating zero byte.
    std::vector<uint8_t> bytes(text->begin(), text->end());
    bytes.push_back(0);
    return registry_.RegSetValueEx(RegKeyHandle, valueName, type, bytes);
  }
  if (type == REG_BINARY) {
    const auto* bytes = std::get_if<std::vector<uint8_t>>(&value);
    if (bytes == nullptr) return ERROR_INVALID_PARAMETER;
    return registry_.RegSetValueEx(RegKeyHandle, valueName, type, *bytes);
  }
  if (type == REG_DWORD) {
    const auto* number = std::get_if<int64_t>(&value);
    if (number == nullptr) return ERROR_INVALID_PARAMETER;
    if (*number < 0 || *number > kDwordMax) return ERROR_FILE_NOT_FOUND;  // Windows' code 2
    // Least significant byte first: digit pairs 7-8, 5-6, 3-4, 1-2.
    const std::string hex = ToHex8(static_cast<uint32_t>(*number));
    const std::array<uint8_t, 4> bytes{HexByte(hex.substr(6, 2)), HexByte(hex.substr(4, 2)),
                                       HexByte(hex.substr(2, 2)), HexByte(hex.substr(0, 2))};
    return registry_.RegSetValueEx(RegKeyHandle, valueName, type, bytes);
  }
  return ERROR_SUCCESS;  // other types are accepted and not written
}

std::string Reg::GetKeyValue(HKEY hive, std::string_view keyPath, std::string_view valueName,
                             uint32_t& type) {
  std::string buffer(kBufferSize, ' ');
  uint32_t size = kBufferSize;
  RegKeyHandle = 0;
  // A key that cannot be opened shows as a query on no key, which finds nothing.
  registry_.RegOpenKeyEx(hive, keyPath, KEY_READ_WRITE, RegKeyHandle);
  const long found = registry_.RegQueryValueEx(
      RegKeyHandle, valueName, type,
      std::span(reinterpret_cast<uint8_t*>(buffer.data()), buffer.size()), size);

  std::string text;
  if (found == ERROR_SUCCESS || found == ERROR_MORE_DATA) {
    if (IsTextType(type)) {
      // The size counts the terminating zero; a text too long for the buffer reads as spaces.
      text = buffer.substr(0, size == 0 ? 0 : std::min(size - 1, kBufferSize));
    } else if (type == REG_BINARY && size >= 1) {
      std::vector<uint8_t> bytes(size);
      uint32_t bytesSize = size;
      registry_.RegQueryValueEx(RegKeyHandle, valueName, type, bytes, bytesSize);
      for (uint8_t byte : bytes) text += ToHex8(byte).substr(6) + ' ';
    } else if (type == REG_DWORD) {
      std::array<uint8_t, 4> bytes{};
      uint32_t bytesSize = bytes.size();
      registry_.RegQueryValueEx(RegKeyHandle, valueName, type, bytes, bytesSize);
      // Stored least significant byte first; read back unsigned.
      const uint32_t number = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t{bytes[3]} << 24;
      text = std::to_string(number);
    }
  }
  CloseKey();
  return TrimSpaces(text);
}

bool Reg::DeleteKeyValue(HKEY hive, std::string_view keyPath, std::string_view valueName) {
  RegKeyHandle = 0;
  bool deleted = false;
  if (registry_.RegOpenKey(hive, keyPath, RegKeyHandle) == ERROR_SUCCESS) {
    deleted = registry_.RegDeleteValue(RegKeyHandle, valueName) == ERROR_SUCCESS;
  }
  CloseKey();
  return deleted;
}

void Reg::CloseKey() {
  if (RegKeyHandle != 0) registry_.RegCloseKey(RegKeyHandle);
}

}  // namespace varnok::shell

/*
 * Checks the Reg wrapper over FakeRegistry, an in-memory Registry that stores values by (hive,
 * subkey) and name, hands out numbered handles from 100 and records each class name passed to key
 * creation. Each test writes through SetKeyValue, inspects the stored type and bytes directly with
 * Find, and reads back through GetKeyValue, which turns the bytes into text by their type. After
 * every call the open-handle map is expected to be empty, including after refused writes and
 * missing keys, so any handle a Reg call opens must be closed before it returns. RegLastResult and
 * RegKeyHandle expose the outcome of the last call.
 */
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "shell/Reg.h"

using namespace varnok::platform;
using varnok::shell::Reg;
using varnok::shell::RegValue;
using varnok::shell::ToHex8;

namespace {

// An in-memory registry that keeps what the module asked of it.
class FakeRegistry : public Registry {
 public:
  // The type code plus the raw bytes exactly as they were passed to RegSetValueEx.
  struct Value {
    uint32_t type;
    std::vector<uint8_t> data;
  };
  using KeyId = std::pair<HKEY, std::string>;

  // Holds every created key, even one with no values; a key's presence here is what lets Open
  // succeed.
  std::map<KeyId, std::map<std::string, Value>> keys;
  // Maps each live handle to the key it names; RegCloseKey erases from it, so an empty map means
  // no handle was left open.
  std::map<HKEY, KeyId> open;
  // The class-name argument of each RegCreateKeyEx call, in order; the tests expect Reg to pass
  // the value type there as decimal text.
  std::vector<std::string> classNames;
  // Set to an error code to make RegCreateKeyEx fail before creating anything; the class name is
  // still recorded first.
  long createResult = ERROR_SUCCESS;

  // Looks a value up without any handle, for the tests' own checks; nullptr when either the key or
  // the name is missing.
  const Value* Find(HKEY hive, std::string_view key, std::string_view name) const {
    auto k = keys.find({hive, std::string(key)});
    if (k == keys.end()) return nullptr;
    auto v = k->second.find(std::string(name));
    return v == k->second.end() ? nullptr : &v->second;
  }

  // Creating an existing key is harmless: operator[] inserts an empty value map only for a new
  // key, and the key is then opened the same way RegOpenKeyEx does.
  long RegCreateKeyEx(HKEY hive, std::string_view subKey, std::string_view className, uint32_t,
                      uint32_t, HKEY& result) override {
    classNames.emplace_back(className);
    if (createResult != ERROR_SUCCESS) return createResult;
    keys[{hive, std::string(subKey)}];
    return Open(hive, subKey, result);
  }
  long RegOpenKeyEx(HKEY hive, std::string_view subKey, uint32_t, HKEY& result) override {
    return Open(hive, subKey, result);
  }
  long RegOpenKey(HKEY hive, std::string_view subKey, HKEY& result) override {
    return Open(hive, subKey, result);
  }
  long RegSetValueEx(HKEY key, std::string_view name, uint32_t type,
                     std::span<const uint8_t> data) override {
    auto k = open.find(key);
    if (k == open.end()) return ERROR_INVALID_HANDLE;
    keys[k->second][std::string(name)] = {type, {data.begin(), data.end()}};
    return ERROR_SUCCESS;
  }
  // As with the real call, size is set to the stored length even when the buffer is too small, and
  // ERROR_MORE_DATA is returned with nothing copied: 1025 stored bytes against a 1024-byte buffer
  // give size 1025 and no data.
  long RegQueryValueEx(HKEY key, std::string_view name, uint32_t& type, std::span<uint8_t> data,
                       uint32_t& size) override {
    auto k = open.find(key);
    if (k == open.end()) return ERROR_INVALID_HANDLE;
    const Value* v = Find(k->second.first, k->second.second, name);
    if (v == nullptr) return ERROR_FILE_NOT_FOUND;
    type = v->type;
    size = v->data.size();
    if (v->data.size() > data.size()) return ERROR_MORE_DATA;
    std::copy(v->data.begin(), v->data.end(), data.begin());
    return ERROR_SUCCESS;
  }
  long RegDeleteValue(HKEY key, std::string_view name) override {
    auto k = open.find(key);
    if (k == open.end()) return ERROR_INVALID_HANDLE;
    // A name that is not there gives ERROR_FILE_NOT_FOUND, which is what makes a second delete of
    // the same value fail.
    return keys[k->second].erase(std::string(name)) == 1 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  }
  long RegCloseKey(HKEY key) override {
    // Closing an unknown or already closed handle fails, so a double close shows up as an error.
    return open.erase(key) == 1 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
  }

 private:
  // A missing key fails without handing out a handle; otherwise each open gets a fresh number from
  // next_, never reused.
  long Open(HKEY hive, std::string_view subKey, HKEY& result) {
    if (!keys.contains({hive, std::string(subKey)})) return ERROR_FILE_NOT_FOUND;
    result = next_++;
    open[result] = {hive, std::string(subKey)};
    return ERROR_SUCCESS;
  }
  HKEY next_ = 100;
};

constexpr std::string_view kKey = "SOFTWARE\\Varnok\\Test";

// The text followed by one terminating zero, the layout a REG_SZ value is expected to be stored
// in.
std::vector<uint8_t> Bytes(std::string_view text) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

class RegTest : public testing::Test {
 protected:
  FakeRegistry registry;
  // reg refers to registry, so registry must stay declared first to be constructed before Reg is
  // built on it.
  Reg reg{registry};
};

}  // namespace

// Covers zero padding, upper-case letters and the whole 32-bit range, the high bit included.
TEST(ToHex8, EightUpperCaseDigits) {
  struct Case {
    uint32_t number;
    const char* hex;
  } cases[] = {
      {0, "00000000"},          {255, "000000FF"},        {16, "00000010"},
      {0x12AB34CD, "12AB34CD"}, {4294967295, "FFFFFFFF"}, {0x80000000, "80000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToHex8(c.number), c.hex) << c.number;
}

TEST_F(RegTest, WrittenBytesAndTextReadBack) {
  // 2000 bytes of 0xAB read back as "AB " repeated with the last space dropped, 5999 characters,
  // so binary reads are not held to the 1024-byte limit that empties a 1024-character string.
  const std::vector<uint8_t> large(2000, 0xAB);
  std::string largeText;
  for (int i = 0; i < 2000; ++i) largeText += "AB ";
  struct Case {
    uint32_t type;
    RegValue value;
    std::vector<uint8_t> bytes;
    std::string text;
  } cases[] = {
      {REG_SZ, std::string("C:\\Varnok\\Varnok.exe"), Bytes("C:\\Varnok\\Varnok.exe"),
       "C:\\Varnok\\Varnok.exe"},
      {REG_SZ, std::string("C:\\\\Varnok.exe"), Bytes("C:\\\\Varnok.exe"), "C:\\\\Varnok.exe"},
      {REG_SZ, std::string(""), {0}, ""},
      {REG_SZ, std::string("  padded  "), Bytes("  padded  "), "padded"},
      {REG_SZ, std::string("锁屏 ü"), Bytes("锁屏 ü"), "锁屏 ü"},
      {REG_EXPAND_SZ, std::string("%SystemRoot%\\x"), Bytes("%SystemRoot%\\x"), "%SystemRoot%\\x"},
      {REG_MULTI_SZ, std::string("one"), Bytes("one"), "one"},
      {REG_SZ, std::string(1023, 'x'), Bytes(std::string(1023, 'x')), std::string(1023, 'x')},
      // One more character does not fit the 1024-byte buffer with its zero.
      {REG_SZ, std::string(1024, 'x'), Bytes(std::string(1024, 'x')), ""},
      {REG_BINARY, std::vector<uint8_t>{0x00, 0x0A, 0xFF}, {0x00, 0x0A, 0xFF}, "00 0A FF"},
      {REG_BINARY, std::vector<uint8_t>{}, {}, ""},
      {REG_BINARY, large, large, largeText.substr(0, largeText.size() - 1)},
      {REG_DWORD, int64_t{0}, {0, 0, 0, 0}, "0"},
      {REG_DWORD, int64_t{0x12345678}, {0x78, 0x56, 0x34, 0x12}, "305419896"},
      {REG_DWORD, int64_t{2147483648}, {0, 0, 0, 0x80}, "2147483648"},
      {REG_DWORD, int64_t{4294967295}, {0xFF, 0xFF, 0xFF, 0xFF}, "4294967295"},
  };
  // Reads trim surrounding spaces ("  padded  " gives "padded"), and DWORDs are stored
  // little-endian and read as unsigned decimal: 0x12345678 is stored as 78 56 34 12 and reads
  // "305419896".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    ASSERT_TRUE(reg.SetKeyValue(HKEY_CURRENT_USER, kKey, "Value", c.value, c.type));
    EXPECT_EQ(reg.RegLastResult, ERROR_SUCCESS);
    EXPECT_EQ(registry.classNames.back(), std::to_string(c.type));
    const auto* stored = registry.Find(HKEY_CURRENT_USER, kKey, "Value");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->type, c.type);
    EXPECT_EQ(stored->data, c.bytes);

    // Passed in as REG_SZ and overwritten with the stored type, which the next line checks.
    uint32_t type = REG_SZ;
    EXPECT_EQ(reg.GetKeyValue(HKEY_CURRENT_USER, kKey, "Value", type), c.text);
    EXPECT_EQ(type, c.type);
    EXPECT_TRUE(registry.open.empty());
  }
}

// DWORD values outside 0..4294967295 are refused with result 2, and a value whose variant does not
// match the type with ERROR_INVALID_PARAMETER; neither leaves a value or an open handle.
TEST_F(RegTest, RefusedWritesLeaveNothing) {
  struct Case {
    uint32_t type;
    RegValue value;
    long result;
  } cases[] = {
      {REG_DWORD, int64_t{4294967296}, 2},
      {REG_DWORD, int64_t{-1}, 2},
      {REG_DWORD, std::string("5"), ERROR_INVALID_PARAMETER},
      {REG_SZ, int64_t{5}, ERROR_INVALID_PARAMETER},
      {REG_MULTI_SZ, std::vector<uint8_t>{65}, ERROR_INVALID_PARAMETER},
      {REG_BINARY, std::string("AB"), ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_FALSE(reg.SetKeyValue(HKEY_CURRENT_USER, kKey, "Value", c.value, c.type));
    EXPECT_EQ(reg.RegLastResult, c.result);
    EXPECT_EQ(registry.Find(HKEY_CURRENT_USER, kKey, "Value"), nullptr);
    EXPECT_TRUE(registry.open.empty());
  }
}

TEST_F(RegTest, OtherTypesWriteNothingAndSucceed) {
  // These types are accepted and report success, yet store nothing under the name.
  for (uint32_t type : {5u, 6u, 0u, 11u}) {
    EXPECT_TRUE(reg.SetKeyValue(HKEY_CURRENT_USER, kKey, "Value", std::string("x"), type));
    EXPECT_EQ(reg.RegLastResult, ERROR_SUCCESS);
    EXPECT_EQ(registry.Find(HKEY_CURRENT_USER, kKey, "Value"), nullptr);
  }
  // A value of such a type written by someone else reads as the empty text.
  registry.keys[{HKEY_CURRENT_USER, std::string(kKey)}]["Q"] = {11, {1, 2, 3, 4, 5, 6, 7, 8}};
  uint32_t type = REG_SZ;
  // A value of such a type reads as empty text, while the out parameter still reports its real
  // type, 11.
  EXPECT_EQ(reg.GetKeyValue(HKEY_CURRENT_USER, kKey, "Q", type), "");
  EXPECT_EQ(type, 11u);
  EXPECT_TRUE(registry.open.empty());
}

// The creation error is passed through to RegLastResult, and RegKeyHandle stays 0 because no
// handle was ever handed out.
TEST_F(RegTest, KeyThatCannotBeCreated) {
  registry.createResult = ERROR_ACCESS_DENIED;
  EXPECT_FALSE(reg.SetKeyValue(HKEY_LOCAL_MACHINE, kRunKey, "Varnok", std::string("x"), REG_SZ));
  EXPECT_EQ(reg.RegLastResult, ERROR_ACCESS_DENIED);
  EXPECT_EQ(reg.RegKeyHandle, 0u);
  EXPECT_TRUE(registry.open.empty());
}

// A missing value and a missing key both read as empty, and the type argument comes back exactly
// as the caller set it.
TEST_F(RegTest, MissingValueReadsEmptyAndKeepsTheTypeAsked) {
  ASSERT_TRUE(reg.SetKeyValue(HKEY_CURRENT_USER, kKey, "Other", std::string("x"), REG_SZ));
  struct Case {
    std::string_view key;
    uint32_t type;
  } cases[] = {{kKey, REG_SZ}, {kKey, REG_BINARY}, {kKey, REG_DWORD}, {"SOFTWARE\\None", REG_SZ}};
  for (const auto& c : cases) {
    uint32_t type = c.type;
    EXPECT_EQ(reg.GetKeyValue(HKEY_CURRENT_USER, c.key, "Missing", type), "") << c.key;
    EXPECT_EQ(type, c.type);
    EXPECT_TRUE(registry.open.empty());
  }
}

TEST_F(RegTest, ReplaceAndDelete) {
  ASSERT_TRUE(reg.SetKeyValue(HKEY_LOCAL_MACHINE, kRunKey, "Varnok", std::string("old"), REG_SZ));
  // A second write under the same name replaces the first.
  ASSERT_TRUE(reg.SetKeyValue(HKEY_LOCAL_MACHINE, kRunKey, "Varnok", std::string("new"), REG_SZ));
  uint32_t type = REG_SZ;
  EXPECT_EQ(reg.GetKeyValue(HKEY_LOCAL_MACHINE, kRunKey, "Varnok", type), "new");

  EXPECT_TRUE(reg.DeleteKeyValue(HKEY_LOCAL_MACHINE, kRunKey, "Varnok"));
  EXPECT_EQ(registry.Find(HKEY_LOCAL_MACHINE, kRunKey, "Varnok"), nullptr);
  // Deleting fails once the value is gone, and also when the key itself does not exist.
  EXPECT_FALSE(reg.DeleteKeyValue(HKEY_LOCAL_MACHINE, kRunKey, "Varnok"));
  EXPECT_FALSE(reg.DeleteKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\None", "Varnok"));
  EXPECT_TRUE(registry.open.empty());
  EXPECT_EQ(reg.GetKeyValue(HKEY_LOCAL_MACHINE, kRunKey, "Varnok", type), "");
}

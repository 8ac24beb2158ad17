/*
 * Keeps an in-memory registry: RegistryStore holds keys by hive and case-folded path, each with
 * values by case-folded name, and SimRegistry maps Win32-style calls onto it with Win32 error
 * codes. A handle is either one of the four predefined hives, standing for its empty path, or a
 * number from next_ recorded in open_. Setting and deleting values writes a transcript line
 * through line_ ending in ok or fail; opening, querying and closing write none. With
 * machineReadOnly set, creating a key, setting a value and deleting a value under
 * HKEY_LOCAL_MACHINE give ERROR_ACCESS_DENIED.
 */
#include "platform/sim/SimRegistry.h"

#include <algorithm>
#include <cctype>

#include "platform/sim/Transcript.h"

namespace varnok::sim {

using namespace platform;

namespace {

// Letter case is ignored for ASCII letters; other characters compare as they are.
std::string Folded(std::string_view text) {
  // For example "SOFTWARE\\Foo" becomes "software\\foo".
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string Joined(std::string_view path, std::string_view subKey) {
  // An empty side drops the separator: ("", "A") and ("A", "") give "A", ("A", "B") gives "A\\B".
  if (path.empty()) return std::string(subKey);
  if (subKey.empty()) return std::string(path);
  return std::string(path) + "\\" + std::string(subKey);
}

bool IsText(uint32_t type) {
  return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

}  // namespace

bool RegistryStore::Exists(HKEY hive, std::string_view path) const {
  // The empty path is the hive itself and always exists.
  return path.empty() || keys_.contains({hive, Folded(path)});
}

void RegistryStore::Create(HKEY hive, std::string_view path) {
  const std::string folded = Folded(path);
  // Makes every ancestor first: "a\\b\\c" makes "a", then "a\\b", then itself; operator[] leaves
  // an existing key and its values untouched.
  for (size_t at = folded.find('\\'); at != std::string::npos; at = folded.find('\\', at + 1))
    keys_[{hive, folded.substr(0, at)}];
  keys_[{hive, folded}];
}

const RegValue* RegistryStore::Find(HKEY hive, std::string_view path, std::string_view name) const {
  auto key = keys_.find({hive, Folded(path)});
  if (key == keys_.end()) return nullptr;
  auto value = key->second.find(Folded(name));
  // nullptr when either the key or the value is missing.
  return value == key->second.end() ? nullptr : &value->second;
}

bool RegistryStore::Set(HKEY hive, std::string_view path, std::string_view name, RegValue value) {
  // The empty path passes Exists, so values at a hive's root are allowed; operator[] then makes
  // its entry.
  if (!Exists(hive, path)) return false;
  keys_[{hive, Folded(path)}][Folded(name)] = std::move(value);
  return true;
}

bool RegistryStore::Remove(HKEY hive, std::string_view path, std::string_view name) {
  auto key = keys_.find({hive, Folded(path)});
  // False when the key is missing or has no such value.
  return key != keys_.end() && key->second.erase(Folded(name)) > 0;
}

std::optional<std::string> HiveName(HKEY hive) {
  switch (hive) {
    case HKEY_CLASSES_ROOT:
      return "HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER:
      return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE:
      return "HKEY_LOCAL_MACHINE";
    case HKEY_USERS:
      return "HKEY_USERS";
  }
  // nullopt means the handle is not a predefined hive, which Resolve and RegCloseKey rely on.
  return std::nullopt;
}

std::string ShowData(const RegValue& value) {
  const auto& bytes = value.data;
  if (IsText(value.type)) {
    // Drops one trailing zero byte: bytes 'a', 'b', 0 give "ab".
    const size_t n = !bytes.empty() && bytes.back() == 0 ? bytes.size() - 1 : bytes.size();
    return std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Other types show as uppercase hex pairs with spaces: {0x01, 0xAB} gives "01 AB"; empty data
  // gives "".
  std::string out;
  for (uint8_t b : bytes) {
    if (!out.empty()) out += ' ';
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
  }
  return out;
}

std::optional<SimRegistry::OpenKey> SimRegistry::Resolve(HKEY key) const {
  // A predefined hive resolves to itself without being in open_.
  if (HiveName(key)) return OpenKey{key, ""};
  auto it = open_.find(key);
  if (it == open_.end()) return std::nullopt;
  return it->second;
}

long SimRegistry::Open(HKEY parent, std::string_view subKey, bool create, HKEY& result) {
  const auto base = Resolve(parent);
  if (!base) return ERROR_INVALID_HANDLE;
  OpenKey key{base->hive, Joined(base->path, subKey)};
  if (!store_.Exists(key.hive, key.path)) {
    if (!create) return ERROR_FILE_NOT_FOUND;
    // An existing key under HKEY_LOCAL_MACHINE still opens while read-only; only making a new one
    // is refused.
    if (store_.machineReadOnly && key.hive == HKEY_LOCAL_MACHINE) return ERROR_ACCESS_DENIED;
    store_.Create(key.hive, key.path);
  }
  // `result` is set only on success. Each open gets a new handle, even for a key already open, and
  // handle numbers only grow.
  result = next_++;
  open_.emplace(result, std::move(key));
  return ERROR_SUCCESS;
}

long SimRegistry::RegCreateKeyEx(HKEY hive, std::string_view subKey, std::string_view, uint32_t,
                                 uint32_t, HKEY& result) {
  return Open(hive, subKey, true, result);
}

long SimRegistry::RegOpenKeyEx(HKEY hive, std::string_view subKey, uint32_t, HKEY& result) {
  return Open(hive, subKey, false, result);
}

long SimRegistry::RegOpenKey(HKEY hive, std::string_view subKey, HKEY& result) {
  return Open(hive, subKey, false, result);
}

std::string SimRegistry::Where(const std::optional<OpenKey>& key, std::string_view name) const {
  // A handle that names no key still gets its line, with no hive and no path.
  const std::string hive = key ? *HiveName(key->hive) : "-";
  return hive + " " + Quote(key ? key->path : "") + " " + Quote(name);
}

long SimRegistry::RegSetValueEx(HKEY key, std::string_view valueName, uint32_t type,
                                std::span<const uint8_t> data) {
  const auto open = Resolve(key);
  // The value is built before the checks so that a failing call's line still shows its data.
  RegValue value{type, std::vector<uint8_t>(data.begin(), data.end())};
  long result = ERROR_SUCCESS;
  if (!open)
    result = ERROR_INVALID_HANDLE;
  else if (store_.machineReadOnly && open->hive == HKEY_LOCAL_MACHINE)
    result = ERROR_ACCESS_DENIED;
  else if (!store_.Set(open->hive, open->path, valueName, value))
    result = ERROR_FILE_NOT_FOUND;
  line_("reg set " + Where(open, valueName) + " " + std::to_string(type) + " " +
        Quote(ShowData(value)) + (result == ERROR_SUCCESS ? " ok" : " fail"));
  return result;
}

long SimRegistry::RegQueryValueEx(HKEY key, std::string_view valueName, uint32_t& type,
                                  std::span<uint8_t> data, uint32_t& size) {
  const auto open = Resolve(key);
  if (!open) return ERROR_INVALID_HANDLE;
  const RegValue* value = store_.Find(open->hive, open->path, valueName);
  if (!value) return ERROR_FILE_NOT_FOUND;
  type = value->type;
  // The full size is reported even when the buffer is too small, so the caller learns how much
  // room to give.
  size = static_cast<uint32_t>(value->data.size());
  // Nothing is copied in this case.
  if (value->data.size() > data.size()) return ERROR_MORE_DATA;
  std::copy(value->data.begin(), value->data.end(), data.begin());
  return ERROR_SUCCESS;
}

long SimRegistry::RegDeleteValue(HKEY key, std::string_view valueName) {
  const auto open = Resolve(key);
  long result = ERROR_SUCCESS;
  if (!open)
    result = ERROR_INVALID_HANDLE;
  else if (store_.machineReadOnly && open->hive == HKEY_LOCAL_MACHINE)
    result = ERROR_ACCESS_DENIED;
  else if (!store_.Remove(open->hive, open->path, valueName))
    result = ERROR_FILE_NOT_FOUND;
  line_("reg delete " + Where(open, valueName) + (result == ERROR_SUCCESS ? " ok" : " fail"));
  return result;
}

long SimRegistry::RegCloseKey(HKEY key) {
  // Closing a predefined hive succeeds and changes nothing; an unknown or already closed handle
  // gives ERROR_INVALID_HANDLE.
  if (HiveName(key)) return ERROR_SUCCESS;
  return open_.erase(key) > 0 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

}  // namespace varnok::sim

/*
 * Keeps registry keys in one text file, with one line per key or value, tab-separated fields, and
 * %XX for bytes that would break a line. Each call loads and parses the whole file into
 * StoredKeys, changes that map and writes it back through FormatStore and WriteFileAtomically, so
 * nothing is kept between calls. Keys and values are found by an ASCII-folded name. Keys keep the
 * spelling they were first stored with, and AddKey gives every key its parent keys.
 */
#include "platform/linux/RegistryStore.h"

#include <array>
#include <charconv>
#include <optional>

#include "platform/linux/RegistryFiles.h"

namespace varnok::platform {

namespace {

// Only these four handles count as hives, and these names are what the file stores for them; a
// line naming any other hive is dropped when read.
constexpr std::array<std::pair<HKEY, std::string_view>, 4> kHives{{
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},
    {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},
    {HKEY_USERS, "HKEY_USERS"},
}};

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Folds ASCII letters only; every other byte, non-ASCII ones included, stays as it is.
std::string Fold(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

std::string_view HiveName(HKEY hive) {
  for (const auto& [h, name] : kHives) {
    if (h == hive) return name;
  }
  return {};
}

std::optional<HKEY> HiveNamed(std::string_view name) {
  for (const auto& [hive, n] : kHives) {
    if (n == name) return hive;
  }
  return std::nullopt;
}

void AppendHexByte(std::string& out, uint8_t byte) {
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 15];
}

// The digits must all be consumed, so a stray character makes the byte unreadable.
std::optional<uint8_t> ParseHexByte(std::string_view digits) {
  uint8_t byte = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), byte, 16);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return byte;
}

// % and control bytes become %XX, so the tab and newline that separate fields and lines never
// appear raw: a tab becomes %09. Bytes from 0x80 up pass unchanged.
std::string Encode(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c == '%' || c < 0x20 || c == 0x7F) {
      out += '%';
      AppendHexByte(out, c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// A % without two hex digits after it makes the whole field unreadable; "a%25b" decodes to "a%b".
std::optional<std::string> Decode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const std::optional<uint8_t> byte = ParseHexByte(text.substr(i + 1, 2));
    if (!byte) return std::nullopt;
    out += static_cast<char>(*byte);
    i += 2;
  }
  return out;
}

// An odd length or a non-hex pair fails; an empty field gives an empty value.
std::optional<std::vector<uint8_t>> DecodeData(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::vector<uint8_t> data;
  for (size_t i = 0; i < hex.size(); i += 2) {
    const std::optional<uint8_t> byte = ParseHexByte(hex.substr(i, 2));
    if (!byte) return std::nullopt;
    data.push_back(*byte);
  }
  return data;
}

// Always yields at least one part, and neighbouring separators give empty parts: "a", tab, tab,
// "b" splits into "a", "" and "b". A text ending in a newline yields a last empty line.
std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// One line into the keys; false when it does not read.
bool ParseLine(std::string_view line, StoredKeys& keys) {
  // The field count must be exact, three for a key and six for a value, so a line with an extra
  // tab is unreadable.
  const std::vector<std::string_view> fields = SplitAt(line, '\t');
  const bool isKey = fields.size() == 3 && fields[0] == "key";
  const bool isValue = fields.size() == 6 && fields[0] == "value";
  if (!isKey && !isValue) return false;
  const std::optional<HKEY> hive = HiveNamed(fields[1]);
  const std::optional<std::string> path = Decode(fields[2]);
  if (!hive || !path) return false;
  if (isKey) {
    AddKey(keys, *hive, *path);
    return true;
  }
  const std::optional<std::string> name = Decode(fields[3]);
  uint32_t type = 0;
  const std::string_view typeText = fields[4];
  const char* typeEnd = typeText.data() + typeText.size();
  const auto [end, error] = std::from_chars(typeText.data(), typeEnd, type);
  const std::optional<std::vector<uint8_t>> data = DecodeData(fields[5]);
  if (!name || typeText.empty() || error != std::errc() || end != typeEnd || !data) {
    return false;
  }
  // A value line also creates its key and that key's parents, and a later line with the same
  // folded name replaces an earlier one.
  AddKey(keys, *hive, *path).values[Fold(*name)] = {*name, type, *data};
  return true;
}

}  // namespace

// Walks each backslash in turn, so "A\B\C" ensures A, A\B and A\B\C; try_emplace leaves a key that
// is already there, with its spelling and values, untouched.
StoredKey& AddKey(StoredKeys& keys, HKEY hive, std::string_view path) {
  for (size_t slash = path.find('\\'); slash != std::string_view::npos;
       slash = path.find('\\', slash + 1)) {
    const std::string_view parent = path.substr(0, slash);
    keys.try_emplace({hive, Fold(parent)}, StoredKey{std::string(parent), {}});
  }
  return keys.try_emplace({hive, Fold(path)}, StoredKey{std::string(path), {}}).first->second;
}

// Each key line comes before its values, and keys without values are written too, so parsing the
// text gives back the same keys.
std::string FormatStore(const StoredKeys& keys) {
  std::string text =
      "# Registry of Varnok. One line a key or a value, fields separated by tabs:\n"
      "# key HIVE PATH / value HIVE PATH NAME TYPE HEXDATA; %XX stands for % and control "
      "characters.\n";
  for (const auto& [id, key] : keys) {
    const std::string prefix = std::string(HiveName(id.first)) + '\t' + Encode(key.path);
    text += "key\t" + prefix + '\n';
    for (const auto& [folded, value] : key.values) {
      text +=
          "value\t" + prefix + '\t' + Encode(value.name) + '\t' + std::to_string(value.type) + '\t';
      for (uint8_t byte : value.data) AppendHexByte(text, byte);
      text += '\n';
    }
  }
  return text;
}

// Lines ending in \r\n are read too; unreadable lines are dropped here, so the next Save leaves
// them out of the file.
StoredKeys ParseStore(std::string_view text) {
  StoredKeys keys;
  for (std::string_view line : SplitAt(text, '\n')) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.starts_with('#')) continue;
    ParseLine(line, keys);  // a line that does not read is left out
  }
  return keys;
}

bool RegistryStore::IsHive(HKEY hive) {
  return !HiveName(hive).empty();
}

// A key present under any letter case is accepted as it is, without writing the file.
long RegistryStore::CreateKey(HKEY hive, std::string_view path) {
  StoredKeys keys;
  if (const long loaded = Load(keys); loaded != ERROR_SUCCESS) return loaded;
  if (keys.contains({hive, Fold(path)})) return ERROR_SUCCESS;
  AddKey(keys, hive, path);
  return Save(keys);
}

// An empty path is the hive itself, which exists without reading the file.
long RegistryStore::OpenKey(HKEY hive, std::string_view path) const {
  if (path.empty()) return ERROR_SUCCESS;
  StoredKeys keys;
  if (const long loaded = Load(keys); loaded != ERROR_SUCCESS) return loaded;
  return keys.contains({hive, Fold(path)}) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

// Creates the key and its parents when missing, so no CreateKey is needed first; the value name
// takes this call's spelling.
long RegistryStore::SetValue(HKEY hive, std::string_view path, std::string_view name, uint32_t type,
                             std::span<const uint8_t> data) {
  StoredKeys keys;
  if (const long loaded = Load(keys); loaded != ERROR_SUCCESS) return loaded;
  AddKey(keys, hive, path).values[Fold(name)] = {
      std::string(name), type, {data.begin(), data.end()}};
  return Save(keys);
}

// A missing key and a missing value both give ERROR_FILE_NOT_FOUND and leave type and size
// untouched.
long RegistryStore::QueryValue(HKEY hive, std::string_view path, std::string_view name,
                               uint32_t& type, std::span<uint8_t> data, uint32_t& size) const {
  StoredKeys keys;
  if (const long loaded = Load(keys); loaded != ERROR_SUCCESS) return loaded;
  const auto key = keys.find({hive, Fold(path)});
  if (key == keys.end()) return ERROR_FILE_NOT_FOUND;
  const auto value = key->second.values.find(Fold(name));
  if (value == key->second.values.end()) return ERROR_FILE_NOT_FOUND;
  return AnswerQuery(value->second.type, value->second.data, type, data, size);
}

// When nothing was removed the file is not written, and a key still exists after its last value
// goes.
long RegistryStore::DeleteValue(HKEY hive, std::string_view path, std::string_view name) {
  StoredKeys keys;
  if (const long loaded = Load(keys); loaded != ERROR_SUCCESS) return loaded;
  const auto key = keys.find({hive, Fold(path)});
  if (key == keys.end() || key->second.values.erase(Fold(name)) == 0) return ERROR_FILE_NOT_FOUND;
  return Save(keys);
}

// A missing file reads as an empty store; any other failure, such as ERROR_PATH_NOT_FOUND for a
// relative path, is passed on with keys untouched.
long RegistryStore::Load(StoredKeys& keys) const {
  std::string text;
  const long read = ReadWholeFile(file_, text);
  if (read == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;  // nothing stored yet
  if (read != ERROR_SUCCESS) return read;
  keys = ParseStore(text);
  return ERROR_SUCCESS;
}

// The folder is everything before the last slash and is made as needed; the file is written with
// mode 0600.
long RegistryStore::Save(const StoredKeys& keys) const {
  const std::string folder = file_.substr(0, file_.find_last_of('/'));
  if (const long made = MakeFolders(folder); made != ERROR_SUCCESS) return made;
  return WriteFileAtomically(file_, FormatStore(keys), 0600);
}

}  // namespace varnok::platform

// The program's own registry file: any text reads (lines that do not read are left out), and
// the keys read, written out and read again are the same keys.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/linux/RegistryStore.h"
#include "tests/fuzz/FuzzCheck.h"

using namespace varnok::platform;
using varnok::fuzz::Require;

namespace {

bool SameValues(const StoredKey& a, const StoredKey& b) {
  if (a.path != b.path || a.values.size() != b.values.size()) return false;
  for (auto i = a.values.begin(), j = b.values.begin(); i != a.values.end(); ++i, ++j) {
    if (i->first != j->first || i->second.name != j->second.name ||
        i->second.type != j->second.type || i->second.data != j->second.data)
      return false;
  }
  return true;
}

bool SameKeys(const StoredKeys& a, const StoredKeys& b) {
  if (a.size() != b.size()) return false;
  for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
    if (i->first != j->first || !SameValues(i->second, j->second)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const StoredKeys keys = ParseStore(text);
  for (const auto& [id, key] : keys) Require(RegistryStore::IsHive(id.first), "keys of a hive");
  const std::string written = FormatStore(keys);
  Require(SameKeys(ParseStore(written), keys), "read, write, read gives the same keys");
  Require(FormatStore(ParseStore(written)) == written, "writing is stable");
  return 0;
}

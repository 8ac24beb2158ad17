/*
 * Finds the keymap's grab-breaking private actions, takes them out and puts them back, working
 * only on byte copies of keys and actions. Merge builds the record to keep from the actions
 * present now plus older entries whose place is still empty. Scrubbed returns copies of the
 * affected keys with those actions zeroed, and Restored writes recorded actions back into places
 * still holding no action. Serialize and Parse turn a Records map into fixed twelve-byte entries
 * and back.
 */
#include "platform/qt/GrabBreakActions.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace varnok::platform::grabbreak {

namespace {

constexpr uint8_t kPrivate = 0x86;  // XkbSA_XFree86Private
constexpr uint8_t kNoAction = 0;
// Two device bytes, keycode and index, then the eight action bytes: 4 + 8 = 12.
constexpr size_t kSlotBytes = 4 + sizeof(Action);

// Walks data bytes 1 to 7 until a zero; "Ungrab" followed by a zero stops at i = 6, equal to the
// name's length, so it matches, while seven non-zero bytes reach i = 7 and fail.
bool NamedCaseless(const Action& action, std::string_view name) {
  // The server compares the data as a string, up to its first zero byte.
  size_t i = 0;
  for (; i + 1 < action.size() && action[i + 1] != 0; ++i)
    if (i >= name.size() ||
        std::tolower(action[i + 1]) != std::tolower(static_cast<unsigned char>(name[i])))
      return false;
  return i == name.size();
}

// The first key with this keycode decides; null when no key has it or the index is past its
// actions.
const Action* At(const std::vector<Key>& keymap, uint8_t keycode, uint8_t index) {
  for (const Key& key : keymap)
    if (key.keycode == keycode) return index < key.actions.size() ? &key.actions[index] : nullptr;
  return nullptr;
}

}  // namespace

bool BreaksGrabs(const Action& action) {
  return action[0] == kPrivate &&
         (NamedCaseless(action, "Ungrab") || NamedCaseless(action, "ClsGrb"));
}

Record Merge(const Record& kept, const std::vector<Key>& keymap) {
  Record merged;
  for (const Key& key : keymap)
    for (size_t i = 0; i < key.actions.size() && i <= 0xFF; ++i)
      if (BreaksGrabs(key.actions[i]))
        merged.push_back({key.keycode, static_cast<uint8_t>(i), key.actions[i]});
  // An old entry survives only where its place now holds type 0 and the current keymap has not
  // already listed it.
  for (const Slot& slot : kept) {
    const Action* now = At(keymap, slot.keycode, slot.index);
    if (now && (*now)[0] == kNoAction && std::ranges::none_of(merged, [&](const Slot& s) {
          return s.keycode == slot.keycode && s.index == slot.index;
        }))
      merged.push_back(slot);
  }
  return merged;
}

std::vector<Key> Scrubbed(const std::vector<Key>& keymap) {
  std::vector<Key> changed;
  for (const Key& key : keymap) {
    if (std::ranges::none_of(key.actions, BreaksGrabs)) continue;
    Key scrubbed = key;
    for (Action& action : scrubbed.actions)
      if (BreaksGrabs(action)) action = Action{};
    changed.push_back(std::move(scrubbed));
  }
  return changed;
}

std::vector<Key> Restored(const Record& record, const std::vector<Key>& keymap) {
  std::vector<Key> changed;
  for (const Slot& slot : record) {
    const Action* now = At(keymap, slot.keycode, slot.index);
    // A place that is gone or holds another action now is left as another client set it.
    if (!now || (*now)[0] != kNoAction) continue;
    auto key = std::ranges::find(changed, slot.keycode, &Key::keycode);
    if (key == changed.end()) {
      // At found this keycode, so the find succeeds; copying the whole key writes its untouched
      // actions back unchanged.
      changed.push_back(*std::ranges::find(keymap, slot.keycode, &Key::keycode));
      key = changed.end() - 1;
    }
    key->actions[slot.index] = slot.action;
  }
  return changed;
}

std::string Serialize(const Records& records) {
  std::string bytes;
  for (const auto& [device, record] : records)
    for (const Slot& slot : record) {
      // Device id low byte first; Parse rebuilds it as byte(0) | byte(1) << 8.
      bytes += static_cast<char>(device & 0xFF);
      bytes += static_cast<char>(device >> 8);
      bytes += static_cast<char>(slot.keycode);
      bytes += static_cast<char>(slot.index);
      bytes.append(slot.action.begin(), slot.action.end());
    }
  return bytes;
}

std::optional<Records> Parse(const std::string& bytes) {
  // An empty string passes and gives empty records.
  if (bytes.size() % kSlotBytes != 0) return std::nullopt;
  Records records;
  for (size_t at = 0; at < bytes.size(); at += kSlotBytes) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[at + i]); };
    const auto device = static_cast<uint16_t>(byte(0) | byte(1) << 8);
    Slot slot{byte(2), byte(3), {}};
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4), slot.action.size(),
                slot.action.begin());
    // One entry that breaks no grab rejects the whole input.
    if (!BreaksGrabs(slot.action)) return std::nullopt;
    records[device].push_back(slot);
  }
  return records;
}

}  // namespace varnok::platform::grabbreak

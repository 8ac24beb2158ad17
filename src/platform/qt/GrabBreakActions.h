// The keymap's grab-breaking actions, as bytes: the X server ends every active grab when a
// key bound to Private(type=0x86, data="Ungrab") is pressed, and kills the client that holds
// it for data="ClsGrb" (XF86Ungrab and XF86ClearGrab, which `grab:break_actions` binds to
// Ctrl+Alt+KP_Divide and Ctrl+Alt+KP_Multiply). While locked the keys keep their symbols
// and lose these actions; what they held is kept as a record, to be put back at the unlock.
// No X here: GrabBreakKeys reads and writes the server's keymap.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace varnok::platform::grabbreak {

// One XKB action as the server keeps it: its type, then seven bytes of data.
using Action = std::array<uint8_t, 8>;

// The actions of one key, one per group and level.
struct Key {
  uint8_t keycode = 0;
  std::vector<Action> actions;
  bool operator==(const Key&) const = default;
};

// An action taken away: where it was (key and place among the key's actions) and what.
struct Slot {
  uint8_t keycode = 0;
  uint8_t index = 0;
  Action action{};
  bool operator==(const Slot&) const = default;
};
using Record = std::vector<Slot>;
// Every keyboard's record, by its X input device id: each keyboard has a keymap of its own,
// and the server acts on the one of the keyboard a key comes from.
using Records = std::map<uint16_t, Record>;

// The server's "Ungrab" or "ClsGrb" private action (its name in any case).
bool BreaksGrabs(const Action& action);

// What to keep after looking at the keymap: every grab-breaking action in it now, and the
// older entries whose place still holds no action (taken away by us, and left alone since).
// An entry whose place holds another action now, or is gone, was replaced by another
// client's keymap, which is the one to leave at the unlock.
Record Merge(const Record& kept, const std::vector<Key>& keymap);

// The keymap without its grab-breaking actions; keys without any are left out.
std::vector<Key> Scrubbed(const std::vector<Key>& keymap);

// The keymap with the record's actions back where they were, on the keys whose place still
// holds no action; keys with nothing to put back are left out.
std::vector<Key> Restored(const Record& record, const std::vector<Key>& keymap);

// The records as the root window's property keeps them (twelve bytes an entry: the device,
// then the slot), so an instance started again after a crash puts back what the dead one
// took away.
std::string Serialize(const Records& records);
// Nothing when the bytes are not such records, or name an action that breaks no grab.
std::optional<Records> Parse(const std::string& bytes);

}  // namespace varnok::platform::grabbreak

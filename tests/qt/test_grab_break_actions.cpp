// The lock takes the keymap's grab-breaking actions away and puts back exactly those: the
// server's two names in any case and nothing else, a record that survives a keymap loaded
// by another client meanwhile and leaves what it wrote, and a kept form, every keyboard's,
// that refuses anything but such actions.
#include <gtest/gtest.h>

#include <iomanip>
#include <ostream>
#include <string>
#include <vector>

#include "platform/qt/GrabBreakActions.h"

namespace varnok::platform::grabbreak {
// A key as its keycode and its actions' bytes, in a failure's message.
void PrintTo(const Key& key, std::ostream* out) {
  *out << int{key.keycode} << ':';
  for (const Action& action : key.actions) {
    *out << ' ';
    for (const uint8_t byte : action)
      *out << std::hex << std::setw(2) << std::setfill('0') << int{byte} << std::dec;
  }
}
}  // namespace varnok::platform::grabbreak

namespace gb = varnok::platform::grabbreak;

namespace {

gb::Action Private(const char* data, uint8_t type = 0x86) {
  gb::Action a{type};
  for (size_t i = 0; data[i] != 0 && i + 1 < a.size(); ++i)
    a[i + 1] = static_cast<uint8_t>(data[i]);
  return a;
}
const gb::Action kNone{};
const gb::Action kSetMods{1, 0x05, 0x04};  // SetMods(modifiers=Control)
const gb::Action kUngrab = Private("Ungrab");
const gb::Action kClear = Private("ClsGrb");

TEST(GrabBreakActions, OnlyTheServersTwoNamesBreakGrabs) {
  struct Case {
    gb::Action action;
    bool breaks;
  } cases[] = {
      {kUngrab, true},
      {Private("ungrab"), true},
      {kClear, true},
      {Private("CLSGRB"), true},
      {Private("PrGrbs"), false},
      {Private("Ungra"), false},
      {Private("Ungrabs"), false},
      {Private("Ungrab", 0x85), false},
      {kNone, false},
      {kSetMods, false},
  };
  for (const Case& c : cases) EXPECT_EQ(gb::BreaksGrabs(c.action), c.breaks);
}

TEST(GrabBreakActions, ScrubbedThenRestoredIsTheKeymapAgain) {
  const std::vector<gb::Key> keymap = {
      {37, {kSetMods}}, {63, {kNone, kNone, kNone, kNone, kClear}}, {106, {kNone, kUngrab}}};
  const gb::Record record = gb::Merge({}, keymap);
  EXPECT_EQ(record, (gb::Record{{63, 4, kClear}, {106, 1, kUngrab}}));

  const std::vector<gb::Key> changed = gb::Scrubbed(keymap);
  ASSERT_EQ(changed.size(), 2u);  // the modifier key is left alone
  std::vector<gb::Key> locked = {keymap[0], changed[0], changed[1]};
  EXPECT_TRUE(gb::Scrubbed(locked).empty());
  EXPECT_EQ(gb::Merge(record, locked), record);  // nothing new, nothing lost

  const std::vector<gb::Key> back = gb::Restored(record, locked);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].actions, keymap[1].actions);
  EXPECT_EQ(back[1].actions, keymap[2].actions);
}

TEST(GrabBreakActions, AnotherClientsKeymapWhileLockedIsTheOneLeft) {
  const gb::Record record = {{63, 4, kClear}, {106, 1, kUngrab}};
  // Key 106 now holds another action; 63 is still as we left it; key 90 has a new one.
  const std::vector<gb::Key> loaded = {
      {63, {kNone, kNone, kNone, kNone, kNone}}, {90, {kUngrab}}, {106, {kNone, kSetMods}}};
  const gb::Record merged = gb::Merge(record, loaded);
  EXPECT_EQ(merged, (gb::Record{{90, 0, kUngrab}, {63, 4, kClear}}));
}

// At the unlock an action goes back only where its place still holds none: whatever another
// client wrote there meanwhile stays.
TEST(GrabBreakActions, RestoredOnlyWhereThePlaceHoldsNoAction) {
  const gb::Record record = {{63, 4, kClear}, {106, 1, kUngrab}};
  const std::vector<gb::Key> left = {{63, {kNone, kNone, kNone, kNone, kNone}},
                                     {106, {kNone, kNone}}};
  const gb::Key back63 = {63, {kNone, kNone, kNone, kNone, kClear}};
  const gb::Key back106 = {106, {kNone, kUngrab}};
  struct Case {
    const char* what;
    std::vector<gb::Key> keymap;
    std::vector<gb::Key> back;
  } cases[] = {
      {"both as left", left, {back63, back106}},
      {"another action in one place",
       {{63, {kNone, kNone, kNone, kNone, kSetMods}}, left[1]},
       {back106}},
      {"another action in both",
       {{63, {kNone, kNone, kNone, kNone, kSetMods}}, {106, {kNone, kSetMods}}},
       {}},
      {"a key cut short", {{63, {kNone}}, left[1]}, {back106}},
      {"a key gone", {left[1]}, {back106}},
  };
  for (const Case& c : cases) EXPECT_EQ(gb::Restored(record, c.keymap), c.back) << c.what;
}

TEST(GrabBreakActions, KeptFormRoundTripsAndRefusesOtherBytes) {
  // Each keyboard's own: device ids up to 65535, the core keyboard's 0x100 among them.
  const gb::Records records = {{3, {{63, 4, kClear}, {106, 1, Private("ungrab")}}},
                               {0x100, {{106, 4, kUngrab}}},
                               {0x1234, {{9, 0, kClear}}}};
  EXPECT_EQ(gb::Parse(gb::Serialize(records)), records);
  EXPECT_EQ(gb::Parse(""), gb::Records{});
  EXPECT_FALSE(gb::Parse(gb::Serialize(records).substr(1)));  // not whole entries
  // A record naming any other action would have the unlock write it into the keymap.
  EXPECT_FALSE(gb::Parse(gb::Serialize({{3, {{63, 0, kSetMods}}}})));
}

}  // namespace

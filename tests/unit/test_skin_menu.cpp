/*
 * Covers the skin's system menu: the locale picks the language, and the language picks the
 * built-in captions stored in the State. A SystemMenu holds built-in items 0 to 4 plus items added
 * after them. The tests check how window state and buttons enable those items, and what choosing,
 * modifying, removing and reading an item does. FakeProcess feeds the locale lookup from a map
 * instead of the real environment. Missing items come back as a Fault with code 340, a message and
 * the reporting procedure's name.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "skin/SystemMenu.h"
#include "skin/SystemMenuItems.h"

using namespace varnok::skin;

namespace {

// A process whose environment is a table.
class FakeProcess : public varnok::platform::Process {
 public:
  // std::less<> allows find with a string_view key, as Environment does, without building a
  // std::string.
  std::map<std::string, std::string, std::less<>> env;

  // Canned answers; the tests here vary only the environment.
  std::string ExeDirectory() const override { return "/opt/varnok"; }
  std::string ExeName() const override { return "varnok"; }
  bool PrevInstance() override { return false; }
  bool FileExists(std::string_view) const override { return false; }
  bool AppendToFile(std::string_view, std::string_view) override { return false; }
  std::string Environment(std::string_view name) const override {
    auto it = env.find(name);
    // An unset variable yields an empty string, the same as one set to empty, which the LC_ALL ""
    // case relies on.
    return it == env.end() ? std::string() : it->second;
  }
  // The override is [[noreturn]], so it must not come back; abort ends the test process.
  [[noreturn]] void EndProgram() override { std::abort(); }
};

// Any language but Spanish, including English, German and none, expects this first set.
const std::vector<std::string> kChinese = {"恢复(&R)", "最小化(&N)", "最大化(&X)", "关闭(&C)"};
const std::vector<std::string> kSpanish = {"Restaurar", "Minimizar", "Maximizar", "Cerrar"};

// Picks slots 0, 1, 2 and 4; slot 3 sits where the separator is and slot 5 stays empty.
std::vector<std::string> BuiltInCaptions(const State& s) {
  const auto& c = s.m_astrMenuCaptions;
  return {c[0], c[1], c[2], c[4]};
}

// index -> caption of every item, in index order.
std::map<int16_t, std::string> Captions(const SystemMenu& menu) {
  // A map keyed by index, so the comparisons see the items in index order.
  std::map<int16_t, std::string> captions;
  for (const auto& [index, item] : menu.Items()) captions[index] = item.Caption;
  return captions;
}

// The built-in items, then "-" at 5, "A" at 6, "B" at 7, "-" at 8, "C" at 9.
SystemMenu WithAddedItems() {
  SystemMenu menu;
  // A second argument of true puts a "-" item before the new one, which is why "A" lands at 6 and
  // "C" at 9.
  menu.FormMenuAdd("A", true);
  menu.FormMenuAdd("B");
  menu.FormMenuAdd("C", true);
  return menu;
}

Fault NoSuchItem(int16_t index, const char* procedure) {
  return {340, "Menu item " + std::to_string(index) + " does not exist", procedure};
}

}  // namespace

// Expected lookup order is LC_ALL, then LC_MESSAGES, then LANG, with empty values skipped. The
// code before '_', '.' or '@' must match whole, so "est" is not Spanish; C, POSIX and unknown
// codes give "".
TEST(SkinMenuCaptions, LanguageComesFromTheLocale) {
  struct Case {
    std::map<std::string, std::string, std::less<>> env;
    std::string language;
  };
  const Case cases[] = {
      {{{"LANG", "es_ES.UTF-8"}}, "Spanish"},
      {{{"LANG", "es"}}, "Spanish"},
      {{{"LANG", "es_MX@euro"}}, "Spanish"},
      {{{"LANG", "en_US.UTF-8"}}, "English"},
      {{{"LANG", "de_DE.UTF-8"}}, "German"},
      {{{"LANG", "zh_CN.UTF-8"}}, "Chinese"},
      {{{"LC_ALL", "de_DE.UTF-8"}, {"LC_MESSAGES", "es_ES"}, {"LANG", "es_ES"}}, "German"},
      {{{"LC_MESSAGES", "es_ES"}, {"LANG", "en_GB"}}, "Spanish"},
      {{{"LC_ALL", ""}, {"LANG", "es_ES"}}, "Spanish"},  // set but empty counts as unset
      {{{"LANG", "C.UTF-8"}}, ""},
      {{{"LANG", "POSIX"}}, ""},
      {{{"LANG", "xx_XX"}}, ""},
      {{{"LANG", "est_EE"}}, ""},  // not "es"
      {{}, ""},
  };
  for (const Case& c : cases) {
    FakeProcess process;
    process.env = c.env;
    EXPECT_EQ(GetInfo(process, LOCALE_SENGLANGUAGE), c.language);
    // Any other information kind gives an empty string.
    EXPECT_EQ(GetInfo(process, 0x1002), "");  // no other locale information is known
    State s;
    MenuCaptionsSetup(s, process);
    EXPECT_EQ(s.m_strLanguage, c.language);
    EXPECT_EQ(BuiltInCaptions(s), c.language == "Spanish" ? kSpanish : kChinese) << c.language;
    EXPECT_EQ(s.m_astrMenuCaptions[3], "");
    EXPECT_EQ(s.m_astrMenuCaptions[5], "");
  }
}

// Item 0 differs from 1, 2 and 4 only in its first flag, and item 3 is the separator.
TEST(SkinMenu, BuiltInItems) {
  const SystemMenu menu;
  EXPECT_EQ(SystemMenu::kCaption, "Menu");
  EXPECT_EQ(menu.HighestIndex(), 4);
  EXPECT_EQ(*menu.Item(0), (MenuItem{"恢复(&R)", false, false, true}));
  EXPECT_EQ(*menu.Item(1), (MenuItem{"最小化(&N)", true, false, true}));
  EXPECT_EQ(*menu.Item(2), (MenuItem{"最大化(&X)", true, false, true}));
  EXPECT_EQ(menu.Item(3)->Caption, "-");
  EXPECT_EQ(*menu.Item(4), (MenuItem{"关闭(&C)", true, false, true}));
}

// Captions go to the items and also to the tips: close takes item 4's caption and minimise item
// 1's, while maximise gets none. With MinButton off, item 1 is hidden.
TEST(SkinMenu, CaptionsApplyToItemsTipsAndVisibility) {
  FakeProcess process;
  process.env["LANG"] = "es_ES";
  State s;
  MenuCaptionsSetup(s, process);
  s.MinButton = false;
  SystemMenu menu;
  menu.CaptionsApply(s);
  EXPECT_EQ(Captions(menu),
            (std::map<int16_t, std::string>{
                {0, "Restaurar"}, {1, "Minimizar"}, {2, "Maximizar"}, {3, "-"}, {4, "Cerrar"}}));
  EXPECT_EQ(s.m_udtButtons[0].Tip, "Cerrar");     // close button
  EXPECT_EQ(s.m_udtButtons[2].Tip, "Minimizar");  // minimise button
  EXPECT_EQ(s.m_udtButtons[1].Tip, "");
  EXPECT_FALSE(menu.Item(1)->Visible);
  EXPECT_TRUE(menu.Item(2)->Visible);
}

// Restore is enabled only when the window is maximised (2) and has a maximise button; close
// follows CloseButton.
TEST(SkinMenu, EnablingFollowsButtonsAndWindowState) {
  struct BorderCase {
    int32_t windowState;
    bool maxButton, closeButton;
    bool restore, close;
  };
  const BorderCase border[] = {
      {2, false, false, false, false},
      {2, true, true, true, true},
      {0, true, false, false, false},  // restore keeps its state when not maximised
      {1, true, true, false, true},
  };
  for (const BorderCase& c : border) {
    SystemMenu menu;
    State s;
    s.WindowState = c.windowState;
    s.MaxButton = c.maxButton;
    s.CloseButton = c.closeButton;
    menu.BorderStyleApply(s);
    EXPECT_EQ(menu.Item(0)->Enabled, c.restore) << c.windowState;
    EXPECT_EQ(menu.Item(4)->Enabled, c.close) << c.windowState;
  }

  struct StateCase {
    std::vector<int32_t> states;
    bool restore, maximise;
  };
  // State 2 enables restore and disables maximise, 0 does the reverse, and 1 leaves both as they
  // were.
  const StateCase states[] = {
      {{2}, true, false},
      {{2, 0}, false, true},
      {{2, 1}, true, false},  // minimising leaves the items alone
      {{1}, false, true},
  };
  for (const StateCase& c : states) {
    SystemMenu menu;
    for (int32_t state : c.states) menu.WindowStateApply(state);
    EXPECT_EQ(menu.Item(0)->Enabled, c.restore) << c.states.back();
    EXPECT_EQ(menu.Item(2)->Enabled, c.maximise) << c.states.back();
  }
}

// Items 0 and 2 both toggle, 1 minimises and 4 closes; an added item is reported with its caption.
// Index 10 lies past the highest, 9, so it yields no action and a fault.
TEST(SkinMenu, ChoosingAnItem) {
  SystemMenu menu = WithAddedItems();
  struct Case {
    int16_t index;
    MenuAction action;
    std::string caption;
  };
  const Case cases[] = {
      {0, MenuAction::ToggleWindowState, ""}, {1, MenuAction::Minimise, ""},
      {2, MenuAction::ToggleWindowState, ""}, {4, MenuAction::Close, ""},
      {6, MenuAction::MenuItemSelected, "A"}, {9, MenuAction::MenuItemSelected, "C"},
  };
  for (const Case& c : cases) {
    const MenuChoice choice = menu.Choose(c.index);
    EXPECT_EQ(choice.action, c.action) << c.index;
    EXPECT_EQ(choice.Index, c.index);
    EXPECT_EQ(choice.Caption, c.caption) << c.index;
    EXPECT_EQ(choice.fault, std::nullopt);
  }
  const MenuChoice missing = menu.Choose(10);
  EXPECT_EQ(missing.action, MenuAction::None);
  EXPECT_EQ(missing.fault, NoSuchItem(10, "mnuSyst_Click"));
}

TEST(SkinMenu, AddedItemsTakeTheNextIndices) {
  SystemMenu menu = WithAddedItems();
  EXPECT_EQ(Captions(menu), (std::map<int16_t, std::string>{{0, "恢复(&R)"},
                                                            {1, "最小化(&N)"},
                                                            {2, "最大化(&X)"},
                                                            {3, "-"},
                                                            {4, "关闭(&C)"},
                                                            {5, "-"},
                                                            {6, "A"},
                                                            {7, "B"},
                                                            {8, "-"},
                                                            {9, "C"}}));
  // An added separator is built with the same flags as a default item.
  EXPECT_EQ(*menu.Item(5), (MenuItem{"-", true, false, true}));
  // The three booleans after the separator flag become properties 1, 2 and 3, so D gets false,
  // true, false.
  EXPECT_EQ(menu.FormMenuAdd("D", false, false, true, false), std::nullopt);
  EXPECT_EQ(*menu.Item(10), (MenuItem{"D", false, true, false}));
}

TEST(SkinMenu, ModifyAddedMenuChangesOnlyAddedItemsAboveSix) {
  SystemMenu menu = WithAddedItems();
  // No index up to 6 is changed, and no fault is returned for it.
  for (int16_t index : {0, 1, 4, 5, 6}) {
    const MenuItem before = *menu.Item(index);
    EXPECT_EQ(menu.ModifyAddedMenu(index, "X", false, true, false), std::nullopt);
    EXPECT_EQ(*menu.Item(index), before) << index;
  }
  EXPECT_EQ(menu.ModifyAddedMenu(7, "B2", false, true, false), std::nullopt);
  EXPECT_EQ(*menu.Item(7), (MenuItem{"B2", false, true, false}));
  // An empty caption keeps "B2", but the default flags still replace false, true, false.
  EXPECT_EQ(menu.ModifyAddedMenu(7, ""), std::nullopt);  // empty caption keeps the caption
  EXPECT_EQ(*menu.Item(7), (MenuItem{"B2", true, false, true}));
  EXPECT_EQ(menu.ModifyAddedMenu(12, "Z"), NoSuchItem(12, "ModifyAddedMenu"));
}

TEST(SkinMenu, FormMenuRemove) {
  struct Case {
    std::vector<int16_t> removed;
    std::vector<int16_t> left;  // indices above 4
    std::optional<Fault> fault{};
  };
  // Items up to 6 are never removed, and 10 is ignored without a fault. Removing the last item
  // also drops a separator just before it (9 takes 8). {9, 7}: after 9 and 8 go, 7 is last, and
  // the item before it, "A", is not a separator, so it stays.
  const Case cases[] = {
      {{0}, {5, 6, 7, 8, 9}}, {{4}, {5, 6, 7, 8, 9}},
      {{6}, {5, 6, 7, 8, 9}}, {{10}, {5, 6, 7, 8, 9}},  // above the highest index
      {{9}, {5, 6, 7}},                                 // the last item takes its separator along
      {{7}, {5, 6, 8, 9}},                              // not the last: the separator stays
      {{9, 7}, {5, 6}},                                 // the last item again, but item 6 is kept
      {{8, 9}, {5, 6, 7}},    {{7, 7}, {5, 6, 8, 9}, NoSuchItem(7, "FormMenuRemove")},
  };
  for (const Case& c : cases) {
    SystemMenu menu = WithAddedItems();
    std::optional<Fault> fault;
    // Only the last call's fault is kept; in {7, 7} the second removal finds nothing.
    for (int16_t index : c.removed) fault = menu.FormMenuRemove(index);
    std::vector<int16_t> left;
    for (const auto& [index, item] : menu.Items())
      if (index > 4) left.push_back(index);
    EXPECT_EQ(left, c.left) << c.removed.front();
    EXPECT_EQ(fault, c.fault);
    // The built-in separator survives every case.
    EXPECT_EQ(menu.Item(3)->Caption, "-");
  }
}

TEST(SkinMenu, GetMenuItemValue) {
  SystemMenu menu;
  // Flags false, true, true become properties 1 to 3 of item 5.
  menu.FormMenuAdd("A", false, false, true, true);
  struct Case {
    int16_t index;
    int32_t property;
    MenuValue value;
  };
  // Property 0 is the caption and 1 to 3 the flags; any other number gives an empty value without
  // a fault.
  const Case cases[] = {
      {0, 0, std::string("恢复(&R)")},
      {0, 1, false},
      {0, 2, false},
      {0, 3, true},
      {5, 0, std::string("A")},
      {5, 1, false},
      {5, 2, true},
      {5, 3, true},
      {5, 4, std::monostate()},
      {5, -1, std::monostate()},
  };
  for (const Case& c : cases) {
    const MenuValueResult result = menu.GetMenuItemValue(c.index, c.property);
    EXPECT_EQ(result.value, c.value) << c.index << " " << c.property;
    EXPECT_EQ(result.fault, std::nullopt);
  }
  const MenuValueResult missing = menu.GetMenuItemValue(6, 0);
  EXPECT_EQ(missing.value, MenuValue());
  EXPECT_EQ(missing.fault, NoSuchItem(6, "GetMenuItemValue"));
}

TEST(SkinMenu, SetzrFormsMenuCaption) {
  struct Case {
    int32_t btn;
    std::string caption;
    bool stored;
    std::string item;  // caption of item btn afterwards, when it is a built-in item
    std::string closeTip, minimiseTip;
  };
  // Slots 0 to 6 except 3 and 5 store a non-empty caption, and the built-in items 0, 1, 2 and 4
  // are renamed too. Slot 4 also sets the close tip and 1 the minimise tip; 6 is stored but adds
  // no item.
  const Case cases[] = {
      {0, "Back", true, "Back", "", ""},  {1, "Down", true, "Down", "", "Down"},
      {2, "Up", true, "Up", "", ""},      {4, "Shut", true, "Shut", "Shut", ""},
      {6, "Six", true, "", "", ""},  // stored only
      {4, "", false, "关闭(&C)", "", ""}, {3, "Line", false, "-", "", ""},
      {5, "Five", false, "", "", ""},     {-1, "Minus", false, "", "", ""},
  };
  for (const Case& c : cases) {
    SystemMenu menu;
    State s;
    menu.SetzrFormsMenuCaption(s, c.btn, c.caption);
    // Only indices 0 to 6 are valid in the caption array, so -1 is left unchecked there.
    if (c.btn >= 0 && c.btn <= 6) {
      EXPECT_EQ(s.m_astrMenuCaptions[c.btn], c.stored ? c.caption : "") << c.btn;
    }
    EXPECT_EQ(Captions(menu).size(), 5u) << c.btn;
    // Item returns null for an index with no item, such as 5, 6 or -1.
    if (const MenuItem* item = menu.Item(static_cast<int16_t>(c.btn))) {
      EXPECT_EQ(item->Caption, c.item) << c.btn;
    }
    EXPECT_EQ(s.m_udtButtons[0].Tip, c.closeTip) << c.btn;
    EXPECT_EQ(s.m_udtButtons[2].Tip, c.minimiseTip) << c.btn;
  }
}

TEST(SkinSystemMenuItems, ChosenItemNamesTheMenuIndex) {
  struct Case {
    std::string_view item;
    std::optional<int16_t> index;
  };
  // The whole text must be "mnuSyst(" plus digits plus ")"; 99999 is rejected because it exceeds
  // the int16 range.
  const std::vector<Case> cases = {
      {"mnuSyst(4)", 4},
      {"mnuSyst(0)", 0},
      {"mnuSyst()", std::nullopt},
      {"mnuSyst(4", std::nullopt},
      {"mnuSyst(x)", std::nullopt},
      {"mnuSyst(4x)", std::nullopt},
      {"mnuSyst(99999)", std::nullopt},
      {"exitApp", std::nullopt},
      {"mnuSystem(1)", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item));
    EXPECT_EQ(varnok::skin::SystemMenuIndex(c.item), c.index);
  }
}

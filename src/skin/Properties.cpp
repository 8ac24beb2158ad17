/*
 * Moves the control's fourteen stored properties between State and a PropertyBag, driven by the
 * single table kKeys that pairs each key with its State member and default. Reading walks the
 * table in order and stops at the first key of the wrong type, while writing walks kWriteOrder and
 * leaves out every value equal to its default. Colour members are unsigned in State but travel
 * through the bag as signed 32-bit bit patterns. InitProperties gives a freshly placed control its
 * starting values, and LoadedStateSetup derives the run-time flags that follow from loaded
 * properties.
 */
#include "skin/Properties.h"

#include <array>
#include <type_traits>
#include <variant>

#include "skin/ProcedureNames.h"

namespace varnok::skin {
namespace {

// Colours are kept unsigned; the bag holds their bit pattern as a 32-bit value.
using Field = std::variant<int32_t State::*, uint32_t State::*, int16_t State::*, bool State::*>;

// One stored property: its bag key, the State member it maps to, and its default in the bag's own
// type.
struct Key {
  std::string_view name;
  Field field;
  PropertyValue def;  // the default when writing, and when reading for all but colours
};

// Reinterprets a colour's bits as signed, e.g. 0x8000000F becomes -2147483633, the form a
// PropertyValue can hold.
constexpr int32_t Bits(uint32_t colour) {
  return static_cast<int32_t>(colour);
}

// In reading order.
const std::array<Key, 14> kKeys = {{
    {"WindowState", &State::WindowState, int32_t{0}},
    {"ColorFrom", &State::ColorFrom, Bits(0x404080)},
    {"ColorTo", &State::ColorTo, Bits(0xC0E0FF)},
    {"ThemeColor", &State::ThemeColor, int32_t{6}},
    {"BackColorStyle", &State::BackColorStyle, int32_t{0}},
    {"BorderStyle", &State::BorderStyle, int32_t{1}},
    {"CloseButton", &State::CloseButton, true},
    {"MaxButton", &State::MaxButton, true},
    {"MinButton", &State::MinButton, true},
    {"CustomBackColor", &State::CustomBackColor, Bits(0x8000000F)},
    {"Style", &State::Style, int32_t{0}},
    {"IconSize", &State::IconSize, int16_t{16}},
    {"ChangeAllBackgrounds", &State::ChangeAllBackgrounds, false},
    {"TitleBarShadow", &State::TitleBarShadow, true},
}};

// Indices into kKeys in writing order.
constexpr std::array<size_t, 14> kWriteOrder = {1, 2, 3, 4, 5, 6, 7, 8, 0, 9, 10, 11, 12, 13};

// The bag type of a State member: uint32_t colours become int32_t, every other type is stored as
// it is.
template <typename M>
using Stored = std::conditional_t<std::is_same_v<M, uint32_t>, int32_t, M>;

}  // namespace

// Reads keys in kKeys order; on a mismatch the keys already read stay in state and the rest keep
// their previous values.
std::optional<Fault> ReadProperties(State& state, const PropertyBag& bag,
                                    const TranslateColorFn& translate) {
  for (const Key& key : kKeys) {
    const bool ok = std::visit(
        [&]<typename M>(M State::*field) {
          using T = Stored<M>;
          // key.def always holds Stored<M> because the table pairs each member with a default of
          // that type, so this get cannot fail.
          T def = std::get<T>(key.def);
          // A colour missing from the bag reads as the real colour of its default.
          if constexpr (std::is_same_v<M, uint32_t>) def = Bits(translate(static_cast<M>(def)));
          const std::optional<T> value = bag.Read<T>(key.name, def);
          // The member is written only when the read succeeded; the cast turns a colour's signed
          // bits back into uint32_t unchanged.
          if (value) state.*field = static_cast<M>(*value);
          return value.has_value();
        },
        key.field);
    // The first mismatching key ends the whole read, so later keys are never looked at.
    if (!ok)
      return Fault{kErrTypeMismatch, "Type mismatch", procedures::UserControl_ReadProperties};
  }
  return std::nullopt;
}

PropertyBag WriteProperties(const State& state) {
  PropertyBag bag;
  // kWriteOrder puts WindowState (index 0) after MinButton (index 8), so keys land in the bag in
  // that order.
  for (size_t index : kWriteOrder) {
    const Key& key = kKeys[index];
    const PropertyValue value = std::visit(
        [&]<typename M>(M State::*field) {
          return PropertyValue(static_cast<Stored<M>>(state.*field));
        },
        key.field);
    // The comparison is against the untranslated default, so a colour left at its system-colour
    // code, such as CustomBackColor 0x8000000F, is not written.
    if (value != key.def) bag.Write(key.name, value);
  }
  return bag;
}

// Colours are translated at once, so state holds real RGB values rather than the system-colour
// codes kKeys uses as defaults.
void InitProperties(State& state, const TranslateColorFn& translate, std::string_view caption,
                    bool moveable) {
  state.ColorFrom = translate(0x404080);
  state.ColorTo = translate(0xC0E0FF);
  state.ThemeColor = 0;
  state.TitleBarShadow = true;
  // The title bar height is set here but is not among the stored properties, so a later load does
  // not restore it.
  state.m_lngTitleBarHeight = 30;
  state.Style = 0;
  state.BackColorStyle = 0;
  state.BorderStyle = 1;
  state.CloseButton = state.MaxButton = state.MinButton = true;
  state.IconSize = 16;
  state.CustomBackColor = translate(0x8000000F);
  state.WindowState = 0;
  state.m_strCaption = caption;
  state.ChangeAllBackgrounds = false;
  state.m_blnMoveable = moveable;
  // Style 1 alone decides the style band flag, the same test LoadedStateSetup uses after a load.
  state.m_blnStyleBand = state.Style == 1;
}

void LoadedStateSetup(State& state) {
  // A window without a maximise button is never left minimised or maximised after loading.
  if (!state.MaxButton) state.WindowState = 0;
  state.m_blnAlive = true;
  // -1 marks that no caption button is pressed.
  state.m_intPressedButton = -1;
  state.m_blnStyleBand = state.Style == 1;
}

}  // namespace varnok::skin

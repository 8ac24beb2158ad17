// The skin control's stored properties: reading them from the window's property bag at load,
// writing them back at save, and the values a newly placed control starts with.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "skin/Fault.h"
#include "skin/PropertyBag.h"
#include "skin/State.h"

namespace varnok::skin {

// TranslateColor: the real RGB value of a colour (a system colour's current value), or
// 0xFFFFFFFF (-1) when it cannot be translated.
using TranslateColorFn = std::function<uint32_t(uint32_t)>;

// Reads the 14 properties into `state`; a missing key reads as its default. A key holding a
// value of another type stops the reading there (the keys before it are kept) and is
// returned as the fault of UserControl_ReadProperties.
std::optional<Fault> ReadProperties(State& state, const PropertyBag& bag,
                                    const TranslateColorFn& translate);

// The bag to save; a property equal to its default is left out.
PropertyBag WriteProperties(const State& state);

// A control newly placed on a window: the properties it starts with, the parent's caption and
// movable flag, and no style band yet.
void InitProperties(State& state, const TranslateColorFn& translate, std::string_view caption,
                    bool moveable);

// The load steps that follow from the properties alone: without a maximise button the window
// state is normal, message handling starts, no caption button is pressed, and the style band
// is taken as added exactly when Style is 1.
void LoadedStateSetup(State& state);

}  // namespace varnok::skin

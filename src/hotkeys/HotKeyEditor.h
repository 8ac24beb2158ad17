// The checks on the settings window's nine hot-key boxes ComboKey(0) to ComboKey(8): when an
// entry is picked from a box's list and when a box loses the focus. A rejected text becomes
// "None" and, where the user is told, the focus goes back to the box.
#pragma once

#include <string>

#include "hotkeys/HotKeyText.h"
#include "platform/Forms.h"
#include "platform/MessageBoxes.h"

namespace varnok::hotkeys {

// "ComboKey(3)": the id of one of the nine boxes.
std::string ComboKey(int index);
// The texts of one hot key's boxes: its three modifier boxes from `firstBox` on, then its key.
HotKeyBoxes ReadBoxes(const platform::Form& form, int firstBox);
void WriteBoxes(platform::Form& form, int firstBox, const HotKeyBoxes& boxes);

enum class Check { Selection, FocusLoss };

// Boxes 0 to 2 and 4 to 6 hold modifiers, 3 and 7 the keys of the two hot keys, 8 the logon
// key. Messages are owned by `form`.
void CheckComboKey(platform::MessageBoxes& boxes, platform::Form& form, int index, Check check);

}  // namespace varnok::hotkeys

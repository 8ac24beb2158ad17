// Script commands of the keyboard and the notification area: key combinations through
// the keyboard hooks, the global hot keys and the focused window; combinations other
// programs hold; mouse actions on the tray icon.
#include <algorithm>

#include "platform/Keys.h"
#include "platform/Messages.h"
#include "platform/WindowProcedures.h"
#include "platform/sim/KeyCombo.h"
#include "platform/sim/Simulator.h"

namespace varnok::sim {

using platform::VK_CONTROL;
using platform::VK_ESCAPE;
using platform::VK_MENU;
using platform::VK_RETURN;

void Simulator::KeysCommand(const Words& w) {
  Expect(w, 2, "keys COMBO");
  const std::string& text = w[1].text;
  const auto combo = ParseKeyCombo(text);
  if (!combo) throw ScriptError("not a key combination: " + text);
  std::vector<uint32_t> held;
  bool swallowed = false;
  for (uint32_t m : combo->modifiers) swallowed |= !KeyEvent(m, true, false, held);
  swallowed |= !KeyEvent(combo->key, true, true, held);
  swallowed |= !KeyEvent(combo->key, false, true, held);
  for (auto it = combo->modifiers.rbegin(); it != combo->modifiers.rend(); ++it)
    swallowed |= !KeyEvent(*it, false, false, held);
  if (swallowed) world_.transcript.Line("", "swallowed " + text);
}

bool Simulator::KeyEvent(uint32_t vk, bool down, bool baseKey, std::vector<uint32_t>& held) {
  auto holds = [&held](uint32_t k) { return std::find(held.begin(), held.end(), k) != held.end(); };
  const bool alt = holds(VK_MENU) || vk == VK_MENU;
  const bool sys = alt && !holds(VK_CONTROL);
  platform::KBDLLHOOKSTRUCT record;
  record.vkCode = vk;
  record.flags = alt ? platform::LLKHF_ALTDOWN : 0;
  record.time = static_cast<uint32_t>(world_.now);
  const uintptr_t message = down ? (sys ? platform::WM_SYSKEYDOWN : platform::WM_KEYDOWN)
                                 : (sys ? platform::WM_SYSKEYUP : platform::WM_KEYUP);
  // The newest hook sees the event first; a copy, since a hook may remove itself.
  const std::vector<SimHook> hooks = world_.hooks;
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
    if (!it->owner->ended && it->proc(platform::HC_ACTION, message, &record) != 0) return false;

  world_.keyDown[static_cast<int>(vk)] = down;
  if (!down) {
    std::erase(held, vk);
    return true;
  }
  if (baseKey) {
    // Modifiers that a hook kept back are not held as far as the hot keys can tell.
    const uint32_t modifiers = HotKeyModifiers(held);
    if (const SimHotKey* key = world_.FindHotKey(modifiers, vk)) {
      const SimHotKey k = *key;  // the procedure may unregister it
      if (!k.owner->ended)
        k.owner->procedures.Send(
            k.window, platform::WM_HOTKEY, static_cast<uintptr_t>(k.id),
            platform::MAKELPARAM(static_cast<int>(modifiers), static_cast<int>(vk)));
      return true;
    }
    if (world_.takenKeys.contains({modifiers, vk})) return true;
  }
  held.push_back(vk);
  auto win = world_.windows.find(world_.Foreground());
  if (win == world_.windows.end() || !win->second.form || win->second.owner->ended) return true;
  SimForm& form = *win->second.form;
  if (form.hasControls) {
    // Enter and Esc press the default and cancel buttons; typing goes to the boxes.
    if (vk == VK_RETURN && !form.defaultButton.empty())
      form.events.Control_Click(form.defaultButton);
    else if (vk == VK_ESCAPE && !form.cancelButton.empty())
      form.events.Control_Click(form.cancelButton);
  } else {
    form.events.Form_KeyDown(static_cast<int>(vk), ShiftMask(held));
  }
  return true;
}

void Simulator::TakeCommand(const Words& w) {
  Expect(w, 2, "take COMBO");
  const auto combo = ParseKeyCombo(w[1].text);
  if (!combo) throw ScriptError("not a key combination: " + w[1].text);
  world_.takenKeys.insert({HotKeyModifiers(combo->modifiers), combo->key});
}

void Simulator::TrayCommand(const Words& w) {
  Expect(w, 2, "tray click|dblclick|rclick");
  std::vector<intptr_t> codes;
  if (w[1].text == "click")
    codes = {platform::WM_LBUTTONDOWN, platform::WM_LBUTTONUP};
  else if (w[1].text == "dblclick")
    codes = {platform::WM_LBUTTONDOWN, platform::WM_LBUTTONUP, platform::WM_LBUTTONDBLCLK,
             platform::WM_LBUTTONUP};
  else if (w[1].text == "rclick")
    codes = {platform::WM_RBUTTONDOWN, platform::WM_RBUTTONUP};
  else
    throw ScriptError("usage: tray click|dblclick|rclick");
  if (world_.trayIcons.empty()) throw ScriptError("no tray icon");
  // The icon hides with the taskbar: nothing there to click.
  if (world_.taskbarHidden) return;
  const SimTrayIcon icon = world_.trayIcons.back();
  for (intptr_t code : codes) {
    // Each event goes to the icon's window as its callback message, while both are there.
    const bool there = std::any_of(
        world_.trayIcons.begin(), world_.trayIcons.end(),
        [&icon](const SimTrayIcon& i) { return i.window == icon.window && i.id == icon.id; });
    if (!there || icon.owner->ended) break;
    if (icon.callbackMessage != 0)
      icon.owner->procedures.Send(icon.window, icon.callbackMessage, icon.id, code);
    world_.DispatchPosted();
  }
}

}  // namespace varnok::sim

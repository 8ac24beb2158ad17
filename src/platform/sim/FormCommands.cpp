// Script commands on the program's forms and controls: what the user reads, types,
// ticks, clicks, selects, points at and chooses from a pop-up menu.
#include <algorithm>

#include "platform/Messages.h"
#include "platform/sim/Simulator.h"
#include "platform/sim/Transcript.h"

namespace varnok::sim {

// Writes the control's current value to the transcript and raises no event. A check box shows its
// number, a list box its items each quoted and separated by single spaces, and any other control
// its quoted text.
void Simulator::ValueCommand(const Words& w) {
  Expect(w, 2, "value FORM.CONTROL");
  SimControl& c = FindControl(w[1].text);
  std::string shown;
  switch (c.kind) {
    case platform::ControlKind::CheckBox:
      shown = std::to_string(c.value);
      break;
    case platform::ControlKind::ListBox: {
      for (const auto& item : c.list) shown += (shown.empty() ? "" : " ") + Quote(item);
      break;
    }
    default:
      shown = Quote(c.text);
  }
  world_.transcript.Line("", "value " + w[1].text + " " + shown);
}

void Simulator::TypeCommand(const Words& w) {
  Expect(w, 3, "type FORM.CONTROL \"TEXT\"");
  // Only the text changes; no event reaches the form.
  FindControl(w[1].text).text = w[2].text;
}

void Simulator::SetCommand(const Words& w) {
  Expect(w, 3, "set FORM.CONTROL 0|1");
  std::string id;
  SimForm* f = nullptr;
  SimControl& c = FindControl(w[1].text, &id, &f);
  const int v = ToInt(w[2]);
  // A control that is not a check box, or a value other than 0 or 1, is refused before anything
  // changes.
  if (c.kind != platform::ControlKind::CheckBox || (v != 0 && v != 1))
    throw ScriptError("set takes a check box and 0 or 1");
  // Setting the value the box already has fires no Click.
  if (c.value != v) {
    c.value = v;
    f->events.Control_Click(id);
  }
}

void Simulator::ControlCommand(const Words& w) {
  const std::string& cmd = w[0].text;
  // pick needs the entry as a third word; click and leave need only the control.
  if (cmd == "pick")
    Expect(w, 3, "pick FORM.CONTROL \"ENTRY\"");
  else
    Expect(w, 2, "click|leave FORM.CONTROL");
  std::string id;
  SimForm* f = nullptr;
  // FindControl also yields the control's id and its form, whose events receive the call.
  SimControl& c = FindControl(w[1].text, &id, &f);
  if (cmd == "click") {
    f->events.Control_Click(id);
  } else if (cmd == "leave") {
    f->events.Control_LostFocus(id);
  } else {
    if (c.kind != platform::ControlKind::ComboBox) throw ScriptError("pick takes a combo box");
    // The combo's text is set before Select fires, so the handler can read the new choice.
    c.text = w[2].text;
    f->events.Control_Select(id);
  }
}

void Simulator::SelectCommand(const Words& w) {
  Expect(w, 3, "select FORM.CONTROL N");
  SimControl& c = FindControl(w[1].text);
  const int line = ToInt(w[2]);
  if (c.kind != platform::ControlKind::ListBox) throw ScriptError("select takes a list box");
  // Lines count from 0: a list of 3 items takes 0 to 2.
  if (line < 0 || line >= static_cast<int>(c.list.size()))
    throw ScriptError(w[1].text + " has no line " + w[2].text);
  // Only the index moves; no event is raised.
  c.listIndex = line;
}

void Simulator::HoverCommand(const Words& w) {
  Expect(w, 2, "hover FORM.CONTROL|FORM");
  // A control path goes to that control; anything else is looked up as a form. Either way the move
  // carries all-zero arguments.
  if (ParseControlPath(w[1].text)) {
    std::string id;
    SimForm* f = nullptr;
    FindControl(w[1].text, &id, &f);
    f->events.Control_MouseMove(id, 0, 0, 0, 0);
  } else {
    FindForm(w[1].text).events.Form_MouseMove(0, 0, 0, 0);
  }
}

void Simulator::FormCommand(const Words& w) {
  Expect(w, 2, "dblclick|close FORM");
  SimForm& f = FindForm(w[1].text);
  // dblclick raises the form's event directly, while close is sent as a message to the form's
  // handle.
  if (w[0].text == "dblclick")
    f.events.Form_DblClick();
  else  // the frame's close button: WM_CLOSE through the window's procedure
    f.Instance().procedures.Send(f.Handle(), platform::WM_CLOSE, 0, 0);
}

void Simulator::MenuCommand(const Words& w) {
  Expect(w, 2, "menu ITEM");
  if (!world_.popup) throw ScriptError("no pop-up menu is open");
  auto window = world_.windows.find(world_.popup->form);
  // A popup whose window is gone or has no form is refused with the same message as no popup.
  SimForm* form = window == world_.windows.end() ? nullptr : window->second.form;
  if (!form) throw ScriptError("no pop-up menu is open");
  const std::string& item = w[1].text;
  // A menu the program built is checked for name, separator and enabled state; a form's menu
  // layout is checked only for name and separator.
  if (world_.popup->items) {
    // A menu the program built: its items as it gave them.
    const auto& items = *world_.popup->items;
    auto chosen = std::find_if(items.begin(), items.end(),
                               [&item](const platform::PopupItem& i) { return i.name == item; });
    if (chosen == items.end())
      throw ScriptError("the menu " + world_.popup->menu + " has no item " + item);
    if (chosen->caption == "-") throw ScriptError(item + " is a separator");
    if (!chosen->enabled) throw ScriptError(item + " is disabled");
  } else {
    // The form's declared layout is looked up by the popup's menu name.
    const platform::MenuLayout* menu = form->FindMenu(world_.popup->menu);
    if (!menu) throw ScriptError("no pop-up menu is open");
    auto chosen =
        std::find_if(menu->items.begin(), menu->items.end(),
                     [&item](const platform::MenuItemLayout& i) { return i.name == item; });
    if (chosen == menu->items.end())
      throw ScriptError("the menu " + menu->name + " has no item " + item);
    if (chosen->caption == "-") throw ScriptError(item + " is a separator");
  }
  // The menu closes before the item's handler runs.
  world_.popup.reset();
  // Once the popup is reset, a further menu command fails until some code opens a menu again.
  form->events.Menu_Click(item);
}

}  // namespace varnok::sim

#include "platform/sim/SimForm.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "platform/sim/SimInstance.h"

namespace varnok::sim {

std::string ColorText(uint32_t color) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", color & 0xFF, (color >> 8) & 0xFF,
                (color >> 16) & 0xFF);
  return text;
}

SimForm::SimForm(SimInstance& instance, const platform::FormLayout& layout,
                 platform::FormEvents& ev)
    : events(ev),
      instance_(instance),
      name_(layout.name),
      handle_(instance.world.NewHandle()),
      menus_(layout.menus) {
  for (const auto& c : layout.controls) {
    controls_[c.Id()] = SimControl{c.kind, c.text, 0, c.list, -1, c.foreColor, false};
    if (c.isDefault) defaultButton = c.Id();
    if (c.isCancel) cancelButton = c.Id();
    if (c.kind != platform::ControlKind::Label) hasControls = true;
  }
  instance_.forms[name_] = this;
  instance_.world.windows[handle_] = SimWindow{layout.caption, &instance_, this, nullptr};
  instance_.procedures.AddForm(handle_, events);
  instance_.Line("window " + name_ + " load");
}

SimForm::~SimForm() {
  instance_.forms.erase(name_);
  instance_.world.windows.erase(handle_);
  instance_.world.Deactivate(handle_);
  instance_.WindowGone(handle_);
  // An ended process takes its windows with it silently.
  if (!instance_.ended) instance_.Line("window " + name_ + " unload");
}

void SimForm::MarkShown() {
  visible_ = true;
  instance_.world.Activate(handle_);
}

void SimForm::Show() {
  MarkShown();
  instance_.Line("window " + name_ + " show");
}

void SimForm::Hide() {
  visible_ = false;
  instance_.world.Deactivate(handle_);
  instance_.Line("window " + name_ + " hide");
}

void SimForm::Move(int left, int top, int width, int height) {
  instance_.Line("window " + name_ + " move " + std::to_string(left) + " " + std::to_string(top) +
                 " " + std::to_string(width) + " " + std::to_string(height));
}

SimControl* SimForm::Find(std::string_view control) {
  auto it = controls_.find(control);
  return it == controls_.end() ? nullptr : &it->second;
}

const platform::MenuLayout* SimForm::FindMenu(std::string_view menu) const {
  auto it = std::find_if(menus_.begin(), menus_.end(),
                         [menu](const platform::MenuLayout& m) { return m.name == menu; });
  return it == menus_.end() ? nullptr : &*it;
}

// A control the logic names that the form does not have is a fault of the program.
SimControl& SimForm::Get(std::string_view control) const {
  auto it = controls_.find(control);
  if (it == controls_.end())
    throw std::logic_error(name_ + " has no control " + std::string(control));
  return it->second;
}

std::string SimForm::Text(std::string_view control) const {
  return Get(control).text;
}

void SimForm::SetText(std::string_view control, std::string_view text) {
  Get(control).text = std::string(text);
}

int SimForm::Value(std::string_view control) const {
  return Get(control).value;
}

void SimForm::SetValue(std::string_view control, int value) {
  Get(control).value = value;
}

void SimForm::SetFocus(std::string_view control) {
  Get(control);
  instance_.Line("focus " + name_ + "." + std::string(control));
}

void SimForm::AddItem(std::string_view control, std::string_view text) {
  Get(control).list.emplace_back(text);
}

void SimForm::RemoveItem(std::string_view control, int index) {
  SimControl& c = Get(control);
  if (index < 0 || index >= static_cast<int>(c.list.size()))
    throw std::logic_error(name_ + "." + std::string(control) + " has no line " +
                           std::to_string(index));
  c.list.erase(c.list.begin() + index);
  c.listIndex = -1;
}

void SimForm::Clear(std::string_view control) {
  SimControl& c = Get(control);
  c.list.clear();
  c.listIndex = -1;
}

int SimForm::ListCount(std::string_view control) const {
  return static_cast<int>(Get(control).list.size());
}

// A line that is not there reads as the empty text.
std::string SimForm::List(std::string_view control, int index) const {
  const SimControl& c = Get(control);
  return index >= 0 && index < static_cast<int>(c.list.size()) ? c.list[index] : std::string();
}

int SimForm::ListIndex(std::string_view control) const {
  return Get(control).listIndex;
}

void SimForm::Look(std::string_view control, const SimControl& c) const {
  instance_.Line("look " + name_ + "." + std::string(control) + " color=" + ColorText(c.foreColor) +
                 " underline=" + (c.underline ? "1" : "0"));
}

void SimForm::SetForeColor(std::string_view control, uint32_t color) {
  SimControl& c = Get(control);
  if (c.foreColor == color) return;
  c.foreColor = color;
  Look(control, c);
}

void SimForm::SetFontUnderline(std::string_view control, bool underline) {
  SimControl& c = Get(control);
  if (c.underline == underline) return;
  c.underline = underline;
  Look(control, c);
}

void SimForm::PopupMenu(std::string_view menu, int) {
  if (!FindMenu(menu)) throw std::logic_error(name_ + " has no menu " + std::string(menu));
  // One pop-up menu is open at a time; it stays open until the script chooses an item.
  instance_.world.popup = SimPopup{handle_, std::string(menu)};
  instance_.Line("popup " + name_ + "." + std::string(menu));
}

platform::IconHandle SimForm::Icon() const {
  return SimWorld::kProgramIcon;
}

}  // namespace varnok::sim

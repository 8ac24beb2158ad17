#include "platform/sim/SimForm.h"

#include <stdexcept>

#include "platform/sim/SimInstance.h"

namespace varnok::sim {

SimForm::SimForm(SimInstance& instance, const platform::FormLayout& layout,
                 platform::FormEvents& ev)
    : events(ev), instance_(instance), name_(layout.name), handle_(instance.world.NewHandle()) {
  for (const auto& c : layout.controls) {
    controls_[c.Id()] = SimControl{c.kind, c.text, 0, c.list};
    if (c.isDefault) defaultButton = c.Id();
    if (c.isCancel) cancelButton = c.Id();
    if (c.kind != platform::ControlKind::Label) hasControls = true;
  }
  instance_.forms[name_] = this;
  instance_.world.windows[handle_] = SimWindow{layout.caption, &instance_, this, nullptr};
  instance_.Line("window " + name_ + " load");
}

SimForm::~SimForm() {
  instance_.forms.erase(name_);
  instance_.world.windows.erase(handle_);
  instance_.world.Deactivate(handle_);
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

}  // namespace varnok::sim

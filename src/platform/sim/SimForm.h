// A form of the simulated desktop: its controls are values in memory.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/Forms.h"

namespace varnok::sim {

class SimInstance;

struct SimControl {
  platform::ControlKind kind;
  std::string text;
  int value = 0;
  std::vector<std::string> list;
};

class SimForm : public platform::Form {
 public:
  SimForm(SimInstance& instance, const platform::FormLayout& layout, platform::FormEvents& events);
  ~SimForm() override;

  const std::string& Name() const override { return name_; }
  platform::WindowHandle Handle() const override { return handle_; }
  void Show() override;
  void Hide() override;
  bool Visible() const override { return visible_; }
  void Move(int left, int top, int width, int height) override;
  std::string Text(std::string_view control) const override;
  void SetText(std::string_view control, std::string_view text) override;
  int Value(std::string_view control) const override;
  void SetValue(std::string_view control, int value) override;
  void SetFocus(std::string_view control) override;

  // For the script: nullptr when the form has no such control.
  SimControl* Find(std::string_view control);
  platform::FormEvents& events;
  // Shown without a show line (placement calls that show the window).
  void MarkShown();
  // The buttons Enter and Esc press; empty when the form has none.
  std::string defaultButton, cancelButton;
  bool hasControls = false;

 private:
  SimControl& Get(std::string_view control) const;

  SimInstance& instance_;
  std::string name_;
  platform::WindowHandle handle_;
  bool visible_ = false;
  mutable std::map<std::string, SimControl, std::less<>> controls_;
};

}  // namespace varnok::sim

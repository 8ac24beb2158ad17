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
  int listIndex = -1;  // the selected line, -1 for none
  uint32_t foreColor = 0;
  bool underline = false;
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
  void AddItem(std::string_view control, std::string_view text) override;
  void RemoveItem(std::string_view control, int index) override;
  void Clear(std::string_view control) override;
  int ListCount(std::string_view control) const override;
  std::string List(std::string_view control, int index) const override;
  int ListIndex(std::string_view control) const override;
  void SetForeColor(std::string_view control, uint32_t color) override;
  void SetFontUnderline(std::string_view control, bool underline) override;
  void PopupMenu(std::string_view menu, int flags) override;
  platform::IconHandle Icon() const override;

  SimInstance& Instance() const { return instance_; }
  // For the script: nullptr when the form has no such control or menu.
  SimControl* Find(std::string_view control);
  const platform::MenuLayout* FindMenu(std::string_view menu) const;
  platform::FormEvents& events;
  // Shown without a show line (placement calls that show the window).
  void MarkShown();
  // The buttons Enter and Esc press; empty when the form has none.
  std::string defaultButton, cancelButton;
  bool hasControls = false;

 private:
  SimControl& Get(std::string_view control) const;
  // A look line for the control, after a change.
  void Look(std::string_view control, const SimControl& c) const;

  SimInstance& instance_;
  std::string name_;
  platform::WindowHandle handle_;
  bool visible_ = false;
  mutable std::map<std::string, SimControl, std::less<>> controls_;
  std::vector<platform::MenuLayout> menus_;
};

// "#RRGGBB" of a colour 0x00BBGGRR.
std::string ColorText(uint32_t color);

}  // namespace varnok::sim

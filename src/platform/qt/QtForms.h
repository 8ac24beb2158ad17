// Forms as Qt widgets: one top-level QWidget per form, one child widget per control,
// named by the control's id ("checkUsb", "ComboKey(3)").
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Forms.h"

class QObject;
class QWidget;

namespace varnok::platform {

class FormWidget;

// Widgets may still be inside one of their own event handlers when their form goes;
// they are hidden and deleted once control is back in the event loop.
struct DeleteLater {
  void operator()(QObject* object) const;
};

class QtForm : public Form {
 public:
  QtForm(const FormLayout& layout, FormEvents& events);
  ~QtForm() override;

  const std::string& Name() const override { return name_; }
  WindowHandle Handle() const override;
  void Show() override;
  void Hide() override;
  bool Visible() const override;
  void Move(int left, int top, int width, int height) override;
  std::string Text(std::string_view control) const override;
  void SetText(std::string_view control, std::string_view text) override;
  int Value(std::string_view control) const override;
  void SetValue(std::string_view control, int value) override;
  void SetFocus(std::string_view control) override;

  QWidget* Widget() const;

 private:
  QWidget* Control(std::string_view id) const;
  void AddControl(const ControlLayout& layout);

  std::string name_;
  std::unique_ptr<FormWidget, DeleteLater> widget_;
  std::map<std::string, QWidget*, std::less<>> controls_;  // children of widget_
};

class QtForms : public Forms {
 public:
  QtForms();
  ~QtForms() override;
  std::unique_ptr<Form> Load(const FormLayout& layout, FormEvents& events) override;
  void HideFromTaskList() override;

 private:
  std::unique_ptr<QObject> taskListFilter_;
};

}  // namespace varnok::platform

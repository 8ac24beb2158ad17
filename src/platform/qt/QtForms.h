// Forms as Qt widgets: one top-level QWidget per form, one child widget per control,
// named by the control's id ("checkUsb", "ComboKey(3)").
#pragma once

#include <QString>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DrawnFrame.h"
#include "platform/Forms.h"
#include "platform/WindowProcedures.h"
#include "platform/qt/KeySymbols.h"

class QComboBox;
class QListWidget;
class QMenu;
class QObject;
class QWidget;

namespace varnok::platform {

class FormWidget;
class SurfaceImage;
class SurfaceWidget;

// Widgets may still be inside one of their own event handlers when their form goes;
// they are hidden and deleted once control is back in the event loop.
struct DeleteLater {
  void operator()(QObject* object) const;
};

// A form with a drawn frame is its own DrawnFrame.
class QtForm : public Form, public DrawnFrame {
 public:
  // The window's own procedure joins `procedures` for as long as the form is loaded, and
  // with a drawn frame its surface's, under `surfaceHandle`.
  QtForm(const FormLayout& layout, FormEvents& events, WindowProcedures& procedures,
         KeySymbols& symbols, WindowHandle surfaceHandle);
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

  void AddItem(std::string_view control, std::string_view text) override;
  void RemoveItem(std::string_view control, int index) override;
  void Clear(std::string_view control) override;
  int ListCount(std::string_view control) const override;
  std::string List(std::string_view control, int index) const override;
  int ListIndex(std::string_view control) const override;

  void SetForeColor(std::string_view control, uint32_t color) override;
  void SetFontUnderline(std::string_view control, bool underline) override;

  void PopupMenu(std::string_view menu, int flags) override;
  IconHandle Icon() const override;

  FormRect Rect() const override;
  int WindowState() const override;
  void SetWindowState(int state) override;
  void MoveControl(std::string_view control, int left, int top, int width, int height) override;
  void SetBackColor(std::string_view control, uint32_t color) override;
  void SetGraphical(std::string_view control) override;

  DrawnFrame* Frame() override { return surface_ ? this : nullptr; }
  Canvas& Surface() override;
  void ShowSurface() override;
  WindowHandle SurfaceHandle() const override;
  void SetSurfacePointer(MousePointer pointer) override;
  void SetSurfaceToolTip(std::string_view text) override;
  void TrackSurfaceLeave() override;
  void StartMove() override;
  void PopupItems(std::string_view menu, const std::vector<PopupItem>& items, int x,
                  int y) override;

  QWidget* Widget() const;

 private:
  // A combo box whose text field and list are not made yet, and the text it is to show.
  struct PendingCombo {
    QComboBox* combo;
    std::vector<std::string> list;
    QString text;
  };
  // A text box not made yet: a stand-in holds its place (geometry, Tab order, stacking) and
  // the text it is to show.
  struct PendingEdit {
    QWidget* standIn;
    bool password;
    int maxLength;
    QString text;
  };

  // The control, null (and a warning) when there is none.
  QWidget* Find(std::string_view id) const;
  // The same, ready for any use: a combo box gets its text field and list, a text box is made.
  QWidget* Control(std::string_view id) const;
  PendingCombo* Pending(const QWidget* control) const;
  PendingEdit* PendingText(const QWidget* control) const;
  void FinishCombo(const QWidget* control) const;
  // The text box in the stand-in's place; the stand-in goes.
  QWidget* FinishEdit(QWidget* control) const;
  void FinishAll() const;
  static void SetComboText(QComboBox& combo, const QString& text);
  QListWidget* ListBox(std::string_view id) const;
  void AddControl(const ControlLayout& layout);
  void AddMenu(const MenuLayout& layout);

  std::string name_;
  WindowProcedures& procedures_;
  std::unique_ptr<FormWidget, DeleteLater> widget_;
  WindowHandle handle_ = 0;
  std::map<std::string, QMenu*, std::less<>> menus_;  // children of widget_
  SurfaceWidget* surface_ = nullptr;                  // a child of widget_, with a drawn frame only
  // The surface of a form without a drawn frame: drawn on, never shown.
  std::unique_ptr<SurfaceImage> hiddenSurface_;
  QMenu* itemsMenu_ = nullptr;  // PopupItems' menu, a child of widget_
  // A hidden settings window's nine editable combo boxes were a tenth of the start; they are
  // finished when first needed. Mutable: reading a control may finish it.
  mutable std::vector<PendingCombo> pendingCombos_;
  // Its three password boxes laid out their text as they were made, which loaded the fonts
  // of the whole desktop before the start was over; they are made when first needed too.
  mutable std::vector<PendingEdit> pendingEdits_;
  // Mutable: a text box made late takes its stand-in's place.
  mutable std::map<std::string, QWidget*, std::less<>> controls_;  // children of widget_
};

class QtForms : public Forms {
 public:
  // Each form's window registers its procedure in `procedures`, the desktop's.
  QtForms(WindowProcedures& procedures, KeySymbols& symbols);
  ~QtForms() override;
  std::unique_ptr<Form> Load(const FormLayout& layout, FormEvents& events) override;
  void HideFromTaskList() override;

 private:
  WindowProcedures& procedures_;
  KeySymbols& symbols_;
  std::unique_ptr<QObject> taskListFilter_;
  // Surfaces' handles: above every X window id (29 bits), one per form ever loaded.
  WindowHandle nextSurface_ = WindowHandle{1} << 32;
};

}  // namespace varnok::platform

// The top-level window of a form: turns Qt's events into the form's events. The frame's
// close and the pointer's moves over the form go through the window's procedure (WM_CLOSE,
// WM_MOUSEMOVE), so a procedure the logic installs sees them and passes them on.
#pragma once

#include <QString>
#include <QWidget>

#include "platform/Forms.h"
#include "platform/WindowProcedures.h"
#include "platform/qt/KeySymbols.h"

class QPushButton;

namespace varnok::platform {

class FormWidget : public QWidget {
 public:
  FormWidget(FormEvents& events, WindowProcedures& procedures, KeySymbols& symbols);

  // The form is gone for the logic: no more events reach it.
  void Detach() { events_ = nullptr; }

  // Runs a handler unless the form has been unloaded. The handler may unload it.
  template <class F>
  void Fire(F&& handler) {
    if (events_) handler(*events_);
  }

  // Reports a control's focus loss once the focus change is complete, so a message box
  // or a SetFocus from the handler does not run inside Qt's own focus switch.
  void FireLostFocus(const QString& id);

  // A label or picture box: its clicks and pointer moves are the control's own events,
  // not the form's.
  void WatchPointer(QWidget& control);

  QPushButton* defaultButton = nullptr;  // pressed by Enter
  QPushButton* cancelButton = nullptr;   // pressed by Esc

  void setVisible(bool visible) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  WindowHandle Handle() const { return static_cast<WindowHandle>(internalWinId()); }
  // True when the event was the control's and goes no further.
  bool PointerEvent(const QWidget& control, QEvent& event);

  FormEvents* events_;
  WindowProcedures& procedures_;
  KeySymbols& symbols_;
  bool clickTaken_ = false;  // the release after a double-click is no second click
};

}  // namespace varnok::platform

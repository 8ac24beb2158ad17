// The top-level window of a form: turns Qt's events into the form's events. The frame's
// close, the pointer's moves over the form, the window's moves, size changes, activation and
// the palette's changes go through the window's procedure (WM_SYSCOMMAND and WM_CLOSE,
// WM_MOUSEMOVE, WM_MOVE, WM_SIZE, WM_ACTIVATE, WM_SYSCOLORCHANGE), so a procedure the logic
// installs sees them and passes them on.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

#include "platform/Forms.h"
#include "platform/Messages.h"
#include "platform/WindowProcedures.h"
#include "platform/qt/KeySymbols.h"

class QPushButton;

namespace varnok::platform {

class SurfaceWidget;

class FormWidget : public QWidget {
 public:
  FormWidget(FormEvents& events, WindowProcedures& procedures, KeySymbols& symbols);

  // The form is gone for the logic: no more events reach it.
  void Detach() {
    events_ = nullptr;
    beforeShow = nullptr;
  }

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

  // The drawn frame's surface, a child that follows the window's size.
  void SetSurface(SurfaceWidget* surface) { surface_ = surface; }

  QPushButton* defaultButton = nullptr;  // pressed by Enter
  QPushButton* cancelButton = nullptr;   // pressed by Esc
  // Runs whenever the hidden window is about to show, however it is shown.
  std::function<void()> beforeShow;

  void setVisible(bool visible) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;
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
  SurfaceWidget* surface_ = nullptr;
  bool clickTaken_ = false;  // the release after a double-click is no second click
};

}  // namespace varnok::platform

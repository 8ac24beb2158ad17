// The surface of a window with a drawn frame: a child widget under every control, as large
// as the client area, showing its SurfaceImage. Its mouse input goes through its own window
// procedure as the platform's mouse messages (pixels, MK_ flags), each one after a
// WM_SETCURSOR to the window; it has a handle of its own, which is no X window.
#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>

#include <optional>
#include <string>

#include "platform/Forms.h"
#include "platform/Messages.h"
#include "platform/WindowProcedures.h"
#include "platform/qt/SurfaceImage.h"

namespace varnok::platform {

class SurfaceWidget : public QWidget {
 public:
  SurfaceWidget(QWidget& form, const std::string& name, WindowProcedures& procedures,
                WindowHandle handle);

  WindowHandle Handle() const { return handle_; }
  SurfaceImage& Image() { return image_; }
  // Takes the form's whole client area, and the image its size.
  void Fit();
  // Puts what was drawn on the screen.
  void Show();

  void SetPointer(MousePointer pointer);
  void SetToolTipText(const QString& text);
  // One WM_MOUSELEAVE when the pointer next leaves.
  void TrackLeave() { trackLeave_ = true; }
  // The window manager moves the window while the left button is held; a window out of its
  // hands (over the lock) follows the pointer by the program's own moves.
  void StartMove();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  // WM_SETCURSOR to the window, then `message` through the surface's procedure.
  void SendMouse(uint32_t message, const QMouseEvent& event);
  // `left` or `right` by the event's button; other buttons send nothing.
  void SendButton(const QMouseEvent& event, uint32_t left, uint32_t right);
  WindowHandle FormHandle() const;

  WindowProcedures& procedures_;
  WindowHandle handle_;
  SurfaceImage image_;
  bool trackLeave_ = false;
  // The left button went down on the surface and has not come up for it. Qt does not see the
  // release that ends the window manager's move, and would go on reporting the button held.
  bool leftDown_ = false;
  // While the program itself moves the window: the pointer's offset from its corner.
  std::optional<QPoint> moveOffset_;
};

}  // namespace varnok::platform

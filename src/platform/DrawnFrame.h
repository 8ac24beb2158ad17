// The drawn frame of a form: a window that draws its own title bar and frame paints its whole
// client area as a surface, takes that surface's mouse input through the surface's own window
// procedure, and hands itself to the window manager's move.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Forms.h"

namespace varnok::platform {

class Canvas;

// One item of a menu the logic builds as it goes (the drawn frame's system menu). The caption
// "-" is a separator; `name` is what Menu_Click reports, e.g. "mnuSyst(4)".
struct PopupItem {
  std::string name;
  std::string caption;
  bool enabled = true;
  bool checked = false;
  bool isDefault = false;  // shown in bold
};

class DrawnFrame {
 public:
  virtual ~DrawnFrame() = default;

  // The surface, the size of the client area in pixels. Drawing keeps (repaints come from
  // it) until drawn over; a resize keeps the top-left part and fills the new part with the
  // last Fill colour.
  virtual Canvas& Surface() = 0;
  // Puts what was drawn on the screen.
  virtual void ShowSurface() = 0;
  // The surface's own window: its mouse messages go through its window procedure.
  virtual WindowHandle SurfaceHandle() const = 0;
  virtual void SetSurfacePointer(MousePointer pointer) = 0;
  // "" for none.
  virtual void SetSurfaceToolTip(std::string_view text) = 0;
  // Asks for one WM_MOUSELEAVE through the surface's procedure when the pointer next leaves.
  virtual void TrackSurfaceLeave() = 0;
  // Hands the window to the window manager's own move while the left button is held; the
  // move goes on after the call returns, and WM_MOVE arrives as it happens.
  virtual void StartMove() = 0;
  // Pops up a menu at (x, y), pixels of the surface, and returns at once; a chosen item
  // arrives as Menu_Click with its name.
  virtual void PopupItems(std::string_view menu, const std::vector<PopupItem>& items, int x,
                          int y) = 0;
};

}  // namespace varnok::platform

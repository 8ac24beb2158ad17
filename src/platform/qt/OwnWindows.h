// The program's own top-level windows as the desktop operations meet them: by the X window
// id the logic holds as their handle, and by their role.
#pragma once

#include <QEvent>

#include "platform/Forms.h"

class QWidget;

namespace varnok::platform::own {

// The shown or hidden top-level window whose native window is `handle`, or null.
QWidget* Window(WindowHandle handle);

// A window a user works with: a form or a message box, not a menu, tooltip, splash or the
// tray icon.
bool IsUserWindow(const QWidget& w);

// The form whose role is the lock cover: it covers the screen above other windows.
void MarkCover(QWidget& w);
bool IsCover(const QWidget& w);
QWidget* Cover();

// Sent to a top-level window right before it hides, while it is still mapped: the last
// moment to hand the input focus on without the window manager choosing another client.
QEvent::Type AboutToHide();
void AnnounceHide(QWidget& w);

}  // namespace varnok::platform::own

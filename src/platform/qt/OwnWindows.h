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

// A form's window carries its role (Forms.h); other top-level windows have none.
void MarkRole(QWidget& w, WindowRole role);

// The form whose role is the lock cover: it covers the screen above other windows.
bool IsCover(const QWidget& w);
QWidget* Cover();

// A top-level window that shows above the cover while locked: a form whose role is over the
// lock (the logon dialog), and every window that is no form: a message box, a menu, a
// tooltip, shown for what is in front. Not the cover itself, an ordinary form (the window
// manager's, under the cover) or the tray icon, which the panel embeds.
bool OverLock(const QWidget& w);

// Sent to a top-level window right before it hides, while it is still mapped: the last
// moment to hand the input focus on without the window manager choosing another client.
QEvent::Type AboutToHide();
void AnnounceHide(QWidget& w);

}  // namespace varnok::platform::own

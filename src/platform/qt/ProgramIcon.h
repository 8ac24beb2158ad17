// The program's picture: a padlock whose body carries a USB plug. It is the window icon of
// every form, the tray icon and the About window's logo, drawn with QPainter at any size.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QSize>

#include "platform/Forms.h"

class QPainter;

namespace varnok::platform::icons {

// The handle Form::Icon() hands out for the program's icon.
inline constexpr IconHandle kProgram = 1;

// Draws the picture into the largest square centred in `target`.
void DrawLogo(QPainter& painter, const QRectF& target);
// The picture in a pixmap of `size` logical pixels, sharp on a screen with `pixelRatio`.
QPixmap LogoPixmap(QSize size, qreal pixelRatio);
// The icon, in every size from 16 to 256 pixels: the tray's. Each size is drawn when it is
// first shown.
QIcon Program();
// The icon of the windows, in the few sizes window lists use: every window sends all its
// sizes to the X server as it is created, and the large ones made that take milliseconds.
QIcon Window();
// The icon a handle stands for; a null icon for a handle that names none.
QIcon FromHandle(IconHandle handle);

}  // namespace varnok::platform::icons

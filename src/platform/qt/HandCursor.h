// The hand-shaped mouse pointer of links and the logo: a 32 x 32 two-colour pointing hand,
// its hot spot on the finger tip at column 7, row 1.
#pragma once

#include <QCursor>

namespace varnok::platform {

QCursor HandCursor();

}  // namespace varnok::platform

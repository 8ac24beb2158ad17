// The mouse-key flags (MK_) of a mouse message, from Qt's buttons and modifiers.
#pragma once

#include <Qt>

#include <cstdint>

#include "platform/Messages.h"
#include "platform/WindowProcedures.h"

namespace varnok::platform {

inline uintptr_t MouseKeys(Qt::MouseButtons b, Qt::KeyboardModifiers m) {
  return (b & Qt::LeftButton ? MK_LBUTTON : 0) | (b & Qt::RightButton ? MK_RBUTTON : 0) |
         (b & Qt::MiddleButton ? MK_MBUTTON : 0) | (m & Qt::ShiftModifier ? MK_SHIFT : 0) |
         (m & Qt::ControlModifier ? MK_CONTROL : 0);
}

}  // namespace varnok::platform

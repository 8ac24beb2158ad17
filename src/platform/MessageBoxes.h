// Message boxes: the program's modal questions and notices.
#pragma once

#include <string_view>

namespace varnok::platform {

class Form;

// Message box styles, the platform's numbers.
inline constexpr int MB_OK = 0;
inline constexpr int MB_ICONERROR = 16;
inline constexpr int MB_ICONQUESTION = 32;
inline constexpr int MB_ICONWARNING = 48;
inline constexpr int MB_ICONINFORMATION = 64;

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // A modal box with one OK button; returns when dismissed. Events keep running
  // while it is open. `owner` is null for an application box.
  virtual void MessageBox(const Form* owner, std::string_view text, std::string_view caption,
                          int style) = 0;
};

}  // namespace varnok::platform

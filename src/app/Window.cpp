/*
 * Loads a window's platform form lazily, runs its load handler once the form exists, and lets the
 * form go only when the unload handler does not cancel.
 */
#include "app/Window.h"

#include <cstdlib>

namespace varnok::app {

platform::Form& Window::Form() {
  if (!form_) {
    form_ = platform_.forms.Load(Layout(), *this);
    Form_Load();
  }
  return *form_;
}

bool Window::Unload() {
  if (!form_) return true;
  int cancel = 0;
  Form_Unload(cancel);
  if (cancel != 0) return false;
  form_.reset();
  return true;
}

void Window::EndProgram() {
  platform_.process.EndProgram();
  std::abort();  // the platform's end never returns
}

}  // namespace varnok::app

#include "app/Window.h"

namespace varnok::app {

platform::Form& Window::Form() {
  if (!form_) {
    form_ = platform_.forms.Load(Spec(), *this);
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

}  // namespace varnok::app

/*
 * Loads a window's platform form from its Layout on first use, then runs Form_Load. A layout with
 * a drawn frame gets a skin::FormHost, attached at once or, when the form is loaded hidden, at its
 * first Show. While it is attached, the skin gets the surface mouse, resize and menu events.
 * Unload lets Form_Unload cancel; otherwise it drops the skin and the form, so the next Form()
 * loads afresh.
 */
#include "forms/Window.h"

#include <cstdlib>

namespace varnok::forms {

platform::Form& Window::Form() {
  if (!form_) Load(true);
  return *form_;
}

void Window::LoadHidden() {
  if (!form_) Load(false);
}

void Window::Load(bool skinNow) {
  const platform::FormLayout layout = Layout();
  form_ = platform_.forms.Load(layout, *this);
  // The window's controls read their properties before its own load handler runs.
  if (layout.drawnFrame) {
    if (skinNow)
      AttachSkin(layout);
    else
      skinAtShow_ = true;
  }
  Form_Load();
}

void Window::AttachSkin(const platform::FormLayout& layout) {
  // A layout with a drawn frame loads a form that has one.
  skin_ = std::make_unique<skin::FormHost>(platform_, *form_, *form_->Frame(), layout,
                                           SkinProperties());
}

void Window::Show() {
  platform::Form& form = Form();
  if (skinAtShow_) {
    skinAtShow_ = false;
    // Layout() is built a second time here, so the skin is made from a fresh copy of the same
    // layout.
    AttachSkin(Layout());
  }
  form.Show();
}

bool Window::Unload() {
  if (!form_) return true;
  int cancel = 0;
  Form_Unload(cancel);
  if (cancel != 0) {
    // A cancelled unload keeps the form, and the skin is told so.
    if (skin_) skin_->UnloadCancelled();
    return false;
  }
  // The skin goes before the form because it was built on the form and its frame, and must not
  // outlive them.
  skin_.reset();
  skinAtShow_ = false;
  form_.reset();
  return true;
}

void Window::Surface_MouseDown(int button, int shift, int x, int y) {
  if (skin_) skin_->MouseDown(button, shift, x, y);
}

void Window::Surface_MouseMove(int button, int shift, int x, int y) {
  if (skin_) skin_->MouseMove(button, shift, x, y);
}

void Window::Surface_MouseUp(int button, int shift, int x, int y) {
  if (skin_) skin_->MouseUp(button, shift, x, y);
}

void Window::Surface_DblClick() {
  if (skin_) skin_->DblClick();
}

void Window::Form_Resize() {
  if (skin_) skin_->Resized();
}

void Window::Menu_Click(std::string_view item) {
  if (skin_) skin_->MenuClick(item);
}

void Window::EndProgram() {
  platform_.process.EndProgram();
  std::abort();  // the platform's end never returns
}

}  // namespace varnok::forms

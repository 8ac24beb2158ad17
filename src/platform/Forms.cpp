/*
 * Names controls for the logic and appends them to a form's layout.
 */
#include "platform/Forms.h"

namespace varnok::platform {

std::string ControlLayout::Id() const {
  // Any negative index gives the plain name, for example "checkUsb"; otherwise the index is
  // appended, as in "ComboKey(3)".
  return index < 0 ? name : name + "(" + std::to_string(index) + ")";
}

ControlLayout& AddControl(FormLayout& form, ControlKind kind, std::string name, std::string text,
                          int left, int top, int width, int height) {
  ControlLayout c;
  c.kind = kind;
  c.name = std::move(name);
  c.text = std::move(text);
  c.left = left, c.top = top, c.width = width, c.height = height;
  form.controls.push_back(std::move(c));
  // The reference points into the vector, so a later AddControl on the same layout may invalidate
  // it.
  return form.controls.back();
}

}  // namespace varnok::platform

// The About window: the program's credits and a link to its home page, which lights up
// under the pointer and opens in the desktop's web browser.
#pragma once

#include "forms/Window.h"
#include "forms/Windows.h"

namespace varnok::forms {

class frmAbout : public Window {
 public:
  explicit frmAbout(const Context& context);

  void Control_Click(std::string_view control) override;
  void Control_MouseMove(std::string_view control, int button, int shift, double x,
                         double y) override;
  void Form_MouseMove(int button, int shift, double x, double y) override;

 protected:
  platform::FormLayout Layout() const override;

 private:
  // The link's look: underlined and magenta under the pointer, blue elsewhere.
  void LinkLook(bool hover);
  void LinkColor(uint32_t color);
};

}  // namespace varnok::forms

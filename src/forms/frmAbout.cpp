/*
 * Builds the About window's layout (an OK button, a logo, credit labels and a home page link) and
 * answers its clicks and pointer moves. With the pointer over the link, it is underlined and
 * magenta. Moving over the date, maker or platform labels, or over the bare form, brings back
 * plain blue. Clicking the link or the logo opens the home page in the browser; OK unloads the
 * window.
 */
#include "forms/frmAbout.h"

#include <string>

#include "forms/Credits.h"

namespace varnok::forms {

namespace {

// Blue is the link's resting colour; magenta marks it while the pointer is over it.
constexpr uint32_t kBlue = platform::RGB(0, 0, 255);
constexpr uint32_t kMagenta = platform::RGB(255, 0, 255);

}  // namespace

frmAbout::frmAbout(const Context& context) : Window(context.platform) {}

platform::FormLayout frmAbout::Layout() const {
  using platform::AddControl;
  using platform::ControlKind;
  platform::FormLayout f;
  f.name = "frmAbout";
  f.caption = "关于";
  f.startsCentred = true;
  f.width = 4875;
  f.height = 2625;
  AddControl(f, ControlKind::Button, "cmdOK", "确定(&O)", 3780, 2100, 855, 375).isDefault = true;
  platform::ControlLayout& logo =
      AddControl(f, ControlKind::PictureBox, "picLogo", "", 240, 240, 960, 960);
  logo.picture = platform::Picture::Logo;
  // The hand pointer is set only on the logo and the link, the two controls whose click opens the
  // home page.
  logo.mousePointer = platform::MousePointer::Hand;
  AddControl(f, ControlKind::Label, "lMade", std::string("程序设计：") + kAuthor, 1440, 240, 3195,
             255);
  AddControl(f, ControlKind::Label, "lDate", "设计时间： 2006-11-10", 1440, 600, 3195, 255);
  AddControl(f, ControlKind::Label, "lSystem", "适用平台： Linux (X11)", 1440, 960, 3195, 255);
  AddControl(f, ControlKind::Label, "lEmail", "Email ： ", 1440, 1320, 900, 255);
  AddControl(f, ControlKind::Label, "lEmailAddress", kEmail, 2340, 1320, 2295, 255);
  AddControl(f, ControlKind::Label, "LPage", "网站支持：", 1440, 1680, 900, 255);
  platform::ControlLayout& link =
      AddControl(f, ControlKind::Label, "lLink", kHomePage, 2340, 1680, 2295, 255);
  link.mousePointer = platform::MousePointer::Hand;
  link.foreColor = kBlue;
  return f;
}

void frmAbout::Control_Click(std::string_view control) {
  if (control == "cmdOK") {
    Unload();
  } else if (control == "lLink" || control == "picLogo") {
    // The desktop's web browser, never a command line: the address is only ever data.
    platform_.browser.OpenUrl(kHomePage);
  }
}

void frmAbout::Control_MouseMove(std::string_view control, int, int, double, double) {
  if (control == "lLink")
    LinkLook(true);
  else if (control == "lDate" || control == "lMade" || control == "lSystem")
    LinkLook(false);
  else if (control == "lEmailAddress")
    LinkColor(kBlue);
}

void frmAbout::Form_MouseMove(int, int, double, double) {
  LinkLook(false);
}

void frmAbout::LinkLook(bool hover) {
  // Form() loads the window if it is not loaded yet, so these calls never act on a missing form.
  Form().SetFontUnderline("lLink", hover);
  LinkColor(hover ? kMagenta : kBlue);
}

void frmAbout::LinkColor(uint32_t color) {
  Form().SetForeColor("lLink", color);
}

}  // namespace varnok::forms

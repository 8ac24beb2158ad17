// Script commands of the drawn frames and the desktop's look: the mouse on a form's surface,
// activation, the theme, the work area, pictures of a surface and the skin control's state.
#include <cstdlib>
#include <fstream>
#include <map>

#include "forms/Window.h"
#include "platform/Keys.h"
#include "platform/Messages.h"
#include "platform/WindowProcedures.h"
#include "platform/sim/Png.h"
#include "platform/sim/Simulator.h"
#include "platform/sim/Transcript.h"
#include "skin/zrForms.h"

namespace varnok::sim {

namespace {

// The skin control the window of a loaded form wears; null when it wears none (yet).
skin::zrForms* SkinControl(SimForm& form) {
  // Only a form whose event object is a forms::Window can wear a skin. Any other event object, or
  // a window whose Skin() is still null, gives null here.
  auto* window = dynamic_cast<forms::Window*>(&form.events);
  if (window == nullptr || window->Skin() == nullptr) return nullptr;
  return &window->Skin()->Control();
}

// The messages of an action with the left (1) or right (2) button.
struct ButtonMessages {
  // The button's MK_ bit. It goes out as the wParam of the button messages, and MouseCommand
  // compares it with MK_LBUTTON when a move ends.
  uintptr_t flag;
  uint32_t down, up, dblclk;
};

ButtonMessages Button(const Word& w) {
  // Any number other than 1 or 2 is a script error, so "mouse F down 3 10 10" throws.
  const int button = ToInt(w);
  if (button == 1)
    return {platform::MK_LBUTTON, platform::WM_LBUTTONDOWN, platform::WM_LBUTTONUP,
            platform::WM_LBUTTONDBLCLK};
  if (button == 2)
    return {platform::MK_RBUTTON, platform::WM_RBUTTONDOWN, platform::WM_RBUTTONUP,
            platform::WM_RBUTTONDBLCLK};
  throw ScriptError("a mouse button is 1 (left) or 2 (right)");
}

// The buttons held as a script names them: 0 none, 1 left, 2 right, 3 both.
int HeldNumber(uintptr_t held) {
  // Both buttons held, MK_LBUTTON|MK_RBUTTON, gives 1|2 = 3. No buttons held gives 0.
  return (held & platform::MK_LBUTTON ? 1 : 0) | (held & platform::MK_RBUTTON ? 2 : 0);
}

std::string Position(const skin::CaptionButton& b) {
  // A hidden caption button shows as "-". A visible one shows as "Left,Top", for example "12,4".
  return b.Visible ? std::to_string(b.Left) + "," + std::to_string(b.Top) : "-";
}

// A property value: a decimal number, or hexadecimal after 0x (colours 0x00BBGGRR).
int64_t PropertyValue(const Word& w) {
  char* end = nullptr;
  // Base 0 lets strtoll take a 0x prefix as hexadecimal and a leading 0 as octal, so "010" reads
  // as 8. The check on `end` below rejects trailing text such as "12px", and a quoted word is
  // rejected even when it holds digits.
  const long long v = std::strtoll(w.text.c_str(), &end, 0);
  if (w.quoted || w.text.empty() || *end != '\0') throw ScriptError("not a number: " + w.text);
  return v;
}

// Sets a property through its setter, as a window designer would.
void SetProperty(skin::zrForms& c, const std::string& name, int64_t v) {
  using Setter = void (*)(skin::zrForms&, int64_t);
  // The table is built once. The capture-free lambdas convert to plain function pointers. Each
  // setter narrows the 64-bit value to its property's type, and the true/false properties take any
  // nonzero value as true.
  static const std::map<std::string, Setter, std::less<>> kSetters = {
      {"ThemeColor", [](skin::zrForms& c, int64_t v) { c.ThemeColor(static_cast<int32_t>(v)); }},
      {"Style", [](skin::zrForms& c, int64_t v) { c.Style(static_cast<int32_t>(v)); }},
      {"BackColorStyle",
       [](skin::zrForms& c, int64_t v) { c.BackColorStyle(static_cast<int32_t>(v)); }},
      {"MaxButton", [](skin::zrForms& c, int64_t v) { c.MaxButton(v != 0); }},
      {"MinButton", [](skin::zrForms& c, int64_t v) { c.MinButton(v != 0); }},
      {"CloseButton", [](skin::zrForms& c, int64_t v) { c.CloseButton(v != 0); }},
      {"BorderStyle", [](skin::zrForms& c, int64_t v) { c.BorderStyle(static_cast<int32_t>(v)); }},
      {"WindowState", [](skin::zrForms& c, int64_t v) { c.WindowState(static_cast<int32_t>(v)); }},
      {"ChangeAllBackgrounds", [](skin::zrForms& c, int64_t v) { c.ChangeAllBackgrounds(v != 0); }},
      {"TitleBarShadow", [](skin::zrForms& c, int64_t v) { c.TitleBarShadow(v != 0); }},
      {"CustomBackColor",
       [](skin::zrForms& c, int64_t v) { c.CustomBackColor(static_cast<uint32_t>(v)); }},
      {"ColorFrom", [](skin::zrForms& c, int64_t v) { c.ColorFrom(static_cast<uint32_t>(v)); }},
      {"ColorTo", [](skin::zrForms& c, int64_t v) { c.ColorTo(static_cast<uint32_t>(v)); }},
      {"IconSize", [](skin::zrForms& c, int64_t v) { c.IconSize(static_cast<int16_t>(v)); }},
  };
  auto it = kSetters.find(name);
  // Property names match exactly and are case-sensitive.
  if (it == kSetters.end()) throw ScriptError("the skin control has no property " + name);
  it->second(c, v);
}

}  // namespace

SimForm& Simulator::SurfaceForm(const std::string& name) {
  SimForm& f = FindForm(name);
  // The mouse, paint and frame queries need a drawn frame, so a form without one is a script error
  // here rather than later.
  if (!f.HasSurface()) throw ScriptError(name + " has no drawn frame");
  return f;
}

void Simulator::MouseCommand(const Words& w) {
  // The leave form has only three words and skips the on-screen check below.
  if (w.size() == 3 && w[2].text == "leave") {
    SurfaceForm(w[1].text).PointerLeft();
    return;
  }
  Expect(w, 6, "mouse FORM down|move|up|dblclick BUTTON X Y, or mouse FORM leave");
  SimForm& f = SurfaceForm(w[1].text);
  // A hidden or minimised form takes no mouse actions.
  if (!f.Visible() || f.WindowState() == platform::vbMinimized)
    throw ScriptError(w[1].text + " is not on the screen");
  const std::string& action = w[2].text;
  const int x = ToInt(w[4]), y = ToInt(w[5]);
  if (action == "move") {
    // The script states which buttons it believes are held. With the left button down and a script
    // saying 0, this throws "the buttons held are 1".
    if (ToInt(w[3]) != HeldNumber(f.HeldButtons()))
      throw ScriptError("the buttons held are " + std::to_string(HeldNumber(f.HeldButtons())));
    // While the window manager is moving the form, the pointer drags the window instead of
    // reaching the form as WM_MOUSEMOVE.
    if (f.Moving())
      f.MoveTo(x, y);
    else
      f.Mouse(platform::WM_MOUSEMOVE, 0, x, y);
    return;
  }
  // The button is parsed before the action is checked, so a bad button number throws even during a
  // move or with an unknown action.
  const ButtonMessages b = Button(w[3]);
  if (f.Moving()) {
    // The window manager's move has the mouse until the left button goes up.
    if (action != "up" || b.flag != platform::MK_LBUTTON)
      throw ScriptError(w[1].text + " is being moved: only mouse up 1 ends it");
    // The window first goes to the release point, then the move ends there.
    f.MoveTo(x, y);
    f.EndMove();
  } else if (action == "down") {
    f.Mouse(b.down, b.flag, x, y);
  } else if (action == "up") {
    f.Mouse(b.up, b.flag, x, y);
  } else if (action == "dblclick") {
    // Windows' second click: the double-click message in place of the press, then the release.
    f.Mouse(b.dblclk, b.flag, x, y);
    f.Mouse(b.up, b.flag, x, y);
  } else {
    // Reached only with a valid button and an action other than the four known ones.
    throw ScriptError("mouse FORM down|move|up|dblclick BUTTON X Y");
  }
}

void Simulator::ActivateCommand(const Words& w) {
  Expect(w, 3, "activate FORM 0|1");
  SimForm& f = FindForm(w[1].text);
  const int active = ToInt(w[2]);
  if (active != 0 && active != 1) throw ScriptError("activate FORM 0|1");
  if (active == 1) {
    if (!f.Visible()) throw ScriptError(w[1].text + " is not on the screen");
    // Only activation changes the world's active window. "activate FORM 0" sends WM_ACTIVATE with
    // 0 and leaves the active window as it was.
    world_.Activate(f.Handle());
  }
  // The wParam is the script's 0 or 1, sent whether or not the world's active window changed.
  f.Instance().procedures.Send(f.Handle(), platform::WM_ACTIVATE, static_cast<uintptr_t>(active),
                               0);
}

void Simulator::RestoreCommand(const Words& w) {
  Expect(w, 2, "restore FORM");
  SimForm& f = FindForm(w[1].text);
  // Only a minimised form can be restored. Any other state is a script error.
  if (f.WindowState() != platform::vbMinimized) throw ScriptError(w[1].text + " is not minimised");
  f.SetWindowState(platform::vbNormal);
}

void Simulator::ThemeCommand(const Words& w) {
  Expect(w, 2, "theme \"NAME\"|none");
  // A bare word other than none is rejected. A quoted "none" is a theme that happens to be named
  // none.
  if (!w[1].quoted && w[1].text != "none") throw ScriptError("theme \"NAME\"|none");
  world_.themeName = w[1].quoted ? std::optional<std::string>(w[1].text) : std::nullopt;
  // Every loaded form hears of it; a handler may load or unload forms on the way.
  std::vector<std::pair<SimInstance*, platform::WindowHandle>> targets;
  // Handles are collected before any message goes out. Before each send, the instance and window
  // are checked again, so a form unloaded by an earlier handler is skipped. Forms loaded during
  // the loop are not told.
  for (SimInstance* inst : {first_.get(), second_.get()})
    if (inst && !inst->ended)
      for (const auto& [name, form] : inst->forms) targets.emplace_back(inst, form->Handle());
  for (const auto& [inst, handle] : targets)
    if (!inst->ended && world_.windows.contains(handle))
      inst->procedures.Send(handle, platform::WM_SYSCOLORCHANGE, 0, 0);
}

void Simulator::WorkAreaCommand(const Words& w) {
  if (w.size() == 2 && w[1].text == "none") {
    // "none" leaves the work area unset.
    world_.workArea = std::optional<platform::RECT>();
    return;
  }
  Expect(w, 5, "workarea LEFT TOP RIGHT BOTTOM, or workarea none");
  // The order is left, top, right and bottom. No check is made that right exceeds left or that
  // bottom exceeds top.
  world_.workArea = platform::RECT{ToInt(w[1]), ToInt(w[2]), ToInt(w[3]), ToInt(w[4])};
}

void Simulator::PaintCommand(const Words& w) {
  if (w.size() != 3 && w.size() != 7)
    throw ScriptError("usage: paint FORM FILE.png [LEFT TOP WIDTH HEIGHT]");
  const ImageCanvas& surface = SurfaceForm(w[1].text).DrawnSurface();
  // With no part given, the whole surface is written.
  int left = 0, top = 0, width = surface.Width(), height = surface.Height();
  if (w.size() == 7) {
    left = ToInt(w[3]), top = ToInt(w[4]), width = ToInt(w[5]), height = ToInt(w[6]);
    // On a 100 by 50 surface, the part "90 0 20 10" ends at 110, past 100, and is rejected.
    if (left < 0 || top < 0 || width < 1 || height < 1 || left + width > surface.Width() ||
        top + height > surface.Height())
      throw ScriptError("the part is not inside the surface of " + w[1].text);
  }
  // Pixels go row by row from the top, giving width times height entries in the order EncodePng
  // receives them.
  std::vector<uint32_t> pixels;
  pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x) pixels.push_back(surface.Pixel(x, y));
  // A relative path is taken from the current folder, as any command-line tool takes it.
  std::ofstream out(w[2].text, std::ios::binary | std::ios::trunc);
  const std::string png = EncodePng(width, height, pixels);
  out.write(png.data(), static_cast<std::streamsize>(png.size()));
  // A file that failed to open leaves the stream failed, so this single check catches both an open
  // failure and a write failure.
  if (!out.flush()) throw ScriptError("cannot write " + w[2].text);
}

void Simulator::SkinCommand(const Words& w) {
  if (w.size() != 2 && w.size() != 4) throw ScriptError("usage: skin FORM [PROPERTY VALUE]");
  SimForm& f = FindForm(w[1].text);
  skin::zrForms* control = SkinControl(f);
  // Only the plain query answers "none" for such a form. Setting a property on it falls through to
  // the error below.
  if (!control && f.HasSurface() && w.size() == 2) {
    // Loaded hidden: the control comes with the first show.
    world_.transcript.Line("", "skin " + w[1].text + " none");
    return;
  }
  if (!control) throw ScriptError(w[1].text + " wears no skin control");
  // A property set writes no transcript line.
  if (w.size() == 4) return SetProperty(*control, w[2].text, PropertyValue(w[3]));
  const skin::State& s = control->state();
  const ImageCanvas& surface = f.DrawnSurface();
  // The caption buttons sit at index 0 (close), 1 (max) and 2 (min). Width and height come from
  // the drawn surface, not from the control's state.
  world_.transcript.Line(
      "", "skin " + w[1].text + " state=" + std::to_string(s.WindowState) + " width=" +
              std::to_string(surface.Width()) + " height=" + std::to_string(surface.Height()) +
              " title=" + std::to_string(s.m_lngTitleBarHeight) +
              " top=" + std::to_string(s.m_lngTopHeight) + " close=" + Position(s.m_udtButtons[0]) +
              " max=" + Position(s.m_udtButtons[1]) + " min=" + Position(s.m_udtButtons[2]) +
              " dark=" + ColorText(s.m_lngTitleDark) + " light=" + ColorText(s.m_lngTitleLight));
}

}  // namespace varnok::sim

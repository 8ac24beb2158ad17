// Script commands of the drawn frames and the desktop's look: the mouse on a form's surface,
// activation, the theme, the work area, pictures of a surface and the skin control's state.
#include <fstream>

#include "app/Program.h"
#include "platform/Keys.h"
#include "platform/WindowProcedures.h"
#include "platform/sim/Png.h"
#include "platform/sim/Simulator.h"
#include "platform/sim/Transcript.h"
#include "skin/zrForms.h"

namespace varnok::sim {

namespace {

// The messages of an action with the left (1) or right (2) button.
struct ButtonMessages {
  uintptr_t flag;
  uint32_t down, up, dblclk;
};

ButtonMessages Button(const Word& w) {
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
  return (held & platform::MK_LBUTTON ? 1 : 0) | (held & platform::MK_RBUTTON ? 2 : 0);
}

std::string Position(const skin::CaptionButton& b) {
  return b.Visible ? std::to_string(b.Left) + "," + std::to_string(b.Top) : "-";
}

}  // namespace

SimForm& Simulator::SurfaceForm(const std::string& name) {
  SimForm& f = FindForm(name);
  if (!f.HasSurface()) throw ScriptError(name + " has no drawn frame");
  return f;
}

void Simulator::MouseCommand(const Words& w) {
  if (w.size() == 3 && w[2].text == "leave") {
    SurfaceForm(w[1].text).PointerLeft();
    return;
  }
  Expect(w, 6, "mouse FORM down|move|up|dblclick BUTTON X Y, or mouse FORM leave");
  SimForm& f = SurfaceForm(w[1].text);
  if (!f.Visible() || f.WindowState() == platform::vbMinimized)
    throw ScriptError(w[1].text + " is not on the screen");
  const std::string& action = w[2].text;
  const int x = ToInt(w[4]), y = ToInt(w[5]);
  if (action == "move") {
    if (ToInt(w[3]) != HeldNumber(f.HeldButtons()))
      throw ScriptError("the buttons held are " + std::to_string(HeldNumber(f.HeldButtons())));
    if (f.Moving())
      f.MoveTo(x, y);
    else
      f.Mouse(platform::WM_MOUSEMOVE, 0, x, y);
    return;
  }
  const ButtonMessages b = Button(w[3]);
  if (f.Moving()) {
    // The window manager's move has the mouse until the left button goes up.
    if (action != "up" || b.flag != platform::MK_LBUTTON)
      throw ScriptError(w[1].text + " is being moved: only mouse up 1 ends it");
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
    throw ScriptError("mouse FORM down|move|up|dblclick BUTTON X Y");
  }
}

void Simulator::ActivateCommand(const Words& w) {
  Expect(w, 3, "activate FORM 0|1");
  SimForm& f = FindForm(w[1].text);
  const int active = ToInt(w[2]);
  if (active != 0 && active != 1) throw ScriptError("activate FORM 0|1");
  if (active == 1) world_.Activate(f.Handle());
  f.Instance().procedures.Send(f.Handle(), platform::WM_ACTIVATE, static_cast<uintptr_t>(active),
                               0);
}

void Simulator::ThemeCommand(const Words& w) {
  Expect(w, 2, "theme \"NAME\"|none");
  if (!w[1].quoted && w[1].text != "none") throw ScriptError("theme \"NAME\"|none");
  world_.themeName = w[1].quoted ? std::optional<std::string>(w[1].text) : std::nullopt;
  // Every loaded form hears of it; a handler may load or unload forms on the way.
  std::vector<std::pair<SimInstance*, platform::WindowHandle>> targets;
  for (SimInstance* inst : {first_.get(), second_.get()})
    if (inst && !inst->ended)
      for (const auto& [name, form] : inst->forms) targets.emplace_back(inst, form->Handle());
  for (const auto& [inst, handle] : targets)
    if (!inst->ended && world_.windows.contains(handle))
      inst->procedures.Send(handle, platform::WM_SYSCOLORCHANGE, 0, 0);
}

void Simulator::WorkAreaCommand(const Words& w) {
  if (w.size() == 2 && w[1].text == "none") {
    world_.workArea = std::optional<platform::RECT>();
    return;
  }
  Expect(w, 5, "workarea LEFT TOP RIGHT BOTTOM, or workarea none");
  world_.workArea = platform::RECT{ToInt(w[1]), ToInt(w[2]), ToInt(w[3]), ToInt(w[4])};
}

void Simulator::PaintCommand(const Words& w) {
  Expect(w, 3, "paint FORM FILE.png");
  const ImageCanvas& surface = SurfaceForm(w[1].text).DrawnSurface();
  // A relative path is taken from the current folder, as any command-line tool takes it.
  std::ofstream out(w[2].text, std::ios::binary | std::ios::trunc);
  const std::string png = EncodePng(surface.Width(), surface.Height(), surface.Pixels());
  out.write(png.data(), static_cast<std::streamsize>(png.size()));
  if (!out.flush()) throw ScriptError("cannot write " + w[2].text);
}

void Simulator::SkinCommand(const Words& w) {
  Expect(w, 2, "skin FORM");
  SimForm& f = FindForm(w[1].text);
  const skin::zrForms* control = f.Instance().program->Skin(w[1].text);
  if (!control) throw ScriptError(w[1].text + " wears no skin control");
  const skin::State& s = control->state();
  const ImageCanvas& surface = f.DrawnSurface();
  world_.transcript.Line(
      "", "skin " + w[1].text + " state=" + std::to_string(s.WindowState) + " width=" +
              std::to_string(surface.Width()) + " height=" + std::to_string(surface.Height()) +
              " title=" + std::to_string(s.m_lngTitleBarHeight) +
              " top=" + std::to_string(s.m_lngTopHeight) + " close=" + Position(s.m_udtButtons[0]) +
              " max=" + Position(s.m_udtButtons[1]) + " min=" + Position(s.m_udtButtons[2]) +
              " dark=" + ColorText(s.m_lngTitleDark) + " light=" + ColorText(s.m_lngTitleLight));
}

}  // namespace varnok::sim

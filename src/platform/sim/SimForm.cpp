/*
 * Simulates one form. It keeps its controls' texts, values, lists and looks in a map keyed by
 * control id, and writes a transcript line for each change a script should see. The constructor
 * records the form with the instance, the world's windows and the procedures table, and the
 * destructor takes it out again. Sizes are kept in twips and turned into pixels with the
 * instance's twips per pixel for WM_MOVE, WM_SIZE and the drawn surface. A drawn frame gets a
 * second handle that mouse messages are sent to, and StartMove, MoveTo and EndMove shift the form
 * by the distance the pointer moves.
 */
#include "platform/sim/SimForm.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "platform/Keys.h"
#include "platform/Messages.h"
#include "platform/WindowProcedures.h"
#include "platform/sim/SimInstance.h"

namespace varnok::sim {

namespace {

// WM_SIZE's wParam: the window was restored or resized, or it was minimised.
constexpr uintptr_t SIZE_RESTORED = 0;
constexpr uintptr_t SIZE_MINIMIZED = 1;
// WM_SETCURSOR's hit-test code for the client area.
constexpr int HTCLIENT = 1;
// A drawn frame's surface is erased in the button face until the program paints it.
constexpr uint32_t kSurfaceBackground = platform::RGB(212, 208, 200);

// Left, top, width and height, in twips, as they appear in transcript lines.
std::string Twips(const platform::FormRect& r) {
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.width) +
         " " + std::to_string(r.height);
}

}  // namespace

std::string ColorText(uint32_t color) {
  char text[8];
  // Colours are 0x00BBGGRR, so the low byte comes first as red: RGB(212, 208, 200) gives
  // "#D4D0C8". Eight bytes hold '#', six digits and the terminator.
  std::snprintf(text, sizeof text, "#%02X%02X%02X", color & 0xFF, (color >> 8) & 0xFF,
                (color >> 16) & 0xFF);
  return text;
}

SimForm::SimForm(SimInstance& instance, const platform::FormLayout& layout,
                 platform::FormEvents& ev)
    : events(ev),
      instance_(instance),
      name_(layout.name),
      role_(layout.role),
      handle_(instance.world.NewHandle()),
      menus_(layout.menus),
      rect_{0, 0, layout.width, layout.height} {
  for (const auto& c : layout.controls) {
    // Each control starts with value 0 and with no list line selected (-1).
    controls_[c.Id()] =
        SimControl{c.kind, c.text, 0, c.list, -1, c.foreColor, false, std::nullopt, false};
    if (c.isDefault) defaultButton = c.Id();
    if (c.isCancel) cancelButton = c.Id();
    // A form made of labels only keeps hasControls false.
    if (c.kind != platform::ControlKind::Label) hasControls = true;
  }
  instance_.forms[name_] = this;
  instance_.world.windows[handle_] = SimWindow{layout.caption, &instance_, this, nullptr};
  instance_.procedures.AddForm(handle_, events);
  if (layout.startsCentred) {
    // Centred in the screen's units: a screen 12000 wide and a form 4000 wide give left 4000.
    rect_.left = (instance_.ScreenWidth() - rect_.width) / 2;
    rect_.top = (instance_.ScreenHeight() - rect_.height) / 2;
  }
  if (layout.drawnFrame) {
    // The surface is sized in whole pixels, with the division truncating: 4800 twips at 15 twips
    // per pixel give 320.
    surface_ = std::make_unique<ImageCanvas>(rect_.width / instance_.TwipsPerPixelX(),
                                             rect_.height / instance_.TwipsPerPixelY(),
                                             kSurfaceBackground);
    surfaceHandle_ = instance_.world.NewHandle();
    instance_.procedures.AddSurface(surfaceHandle_, events);
  }
  instance_.Line("window " + name_ + " load");
}

SimForm::~SimForm() {
  instance_.forms.erase(name_);
  instance_.world.windows.erase(handle_);
  instance_.world.Deactivate(handle_);
  instance_.WindowGone(handle_);
  if (surfaceHandle_ != 0) instance_.procedures.RemoveWindow(surfaceHandle_);
  // An ended process takes its windows with it silently.
  if (!instance_.ended) instance_.Line("window " + name_ + " unload");
}

void SimForm::MarkShown() {
  visible_ = true;
  instance_.world.Activate(handle_);
}

void SimForm::Show() {
  // Shows and activates the form. It also restores it if minimised, which sends WM_SIZE when the
  // state changes. A lock cover also tells the session.
  MarkShown();
  instance_.Line("window " + name_ + " show");
  // Out of the task list, a minimised window has no other way back.
  SetWindowState(platform::vbNormal);
  if (role_ == platform::WindowRole::LockCover) instance_.session.CoverShown();
}

void SimForm::Hide() {
  visible_ = false;
  instance_.world.Deactivate(handle_);
  instance_.Line("window " + name_ + " hide");
}

void SimForm::Move(int left, int top, int width, int height) {
  const platform::FormRect rect{left, top, width, height};
  instance_.Line("window " + name_ + " move " + Twips(rect));
  Place(rect);
}

void SimForm::Place(const platform::FormRect& rect) {
  const platform::FormRect old = rect_;
  // The old rectangle is kept so that only the parts that changed produce messages.
  rect_ = rect;
  const int tx = instance_.TwipsPerPixelX(), ty = instance_.TwipsPerPixelY();
  // The surface is resized before the messages, so handlers already see its new size.
  if (surface_) surface_->Resize(rect.width / tx, rect.height / ty);
  // As Windows does after a move: WM_MOVE first, then WM_SIZE, each only for what changed.
  if (rect.left != old.left || rect.top != old.top)
    instance_.procedures.Send(handle_, platform::WM_MOVE, 0,
                              platform::MAKELPARAM(rect.left / tx, rect.top / ty));
  if (rect.width != old.width || rect.height != old.height)
    instance_.procedures.Send(handle_, platform::WM_SIZE, SIZE_RESTORED,
                              platform::MAKELPARAM(rect.width / tx, rect.height / ty));
}

void SimForm::SetWindowState(int state) {
  // Setting the current state again writes no line and sends no message.
  if (state == windowState_) return;
  windowState_ = state;
  const bool minimised = state == platform::vbMinimized;
  instance_.Line("window " + name_ + (minimised ? " minimize" : " restore"));
  // A minimised window leaves the foreground; restored, it takes it again.
  if (minimised)
    instance_.world.Deactivate(handle_);
  else if (visible_)
    instance_.world.Activate(handle_);
  // WM_SIZE carries the current size in pixels, whether the form is minimised or restored.
  instance_.procedures.Send(handle_, platform::WM_SIZE, minimised ? SIZE_MINIMIZED : SIZE_RESTORED,
                            platform::MAKELPARAM(rect_.width / instance_.TwipsPerPixelX(),
                                                 rect_.height / instance_.TwipsPerPixelY()));
}

SimControl* SimForm::Find(std::string_view control) {
  auto it = controls_.find(control);
  return it == controls_.end() ? nullptr : &it->second;
}

const platform::MenuLayout* SimForm::FindMenu(std::string_view menu) const {
  auto it = std::find_if(menus_.begin(), menus_.end(),
                         [menu](const platform::MenuLayout& m) { return m.name == menu; });
  return it == menus_.end() ? nullptr : &*it;
}

// A control the logic names that the form does not have is a fault of the program.
SimControl& SimForm::Get(std::string_view control) const {
  // A missing control throws logic_error instead of being created.
  auto it = controls_.find(control);
  if (it == controls_.end())
    throw std::logic_error(name_ + " has no control " + std::string(control));
  return it->second;
}

std::string SimForm::Text(std::string_view control) const {
  return Get(control).text;
}

void SimForm::SetText(std::string_view control, std::string_view text) {
  Get(control).text = std::string(text);
}

int SimForm::Value(std::string_view control) const {
  return Get(control).value;
}

void SimForm::SetValue(std::string_view control, int value) {
  Get(control).value = value;
}

void SimForm::SetFocus(std::string_view control) {
  // Called only to check that the control exists.
  Get(control);
  instance_.Line("focus " + name_ + "." + std::string(control));
}

void SimForm::AddItem(std::string_view control, std::string_view text) {
  Get(control).list.emplace_back(text);
}

void SimForm::RemoveItem(std::string_view control, int index) {
  SimControl& c = Get(control);
  if (index < 0 || index >= static_cast<int>(c.list.size()))
    throw std::logic_error(name_ + "." + std::string(control) + " has no line " +
                           std::to_string(index));
  c.list.erase(c.list.begin() + index);
  // Removing any line clears the selection, whichever line it was.
  c.listIndex = -1;
}

void SimForm::Clear(std::string_view control) {
  SimControl& c = Get(control);
  c.list.clear();
  // The selection is cleared with the list.
  c.listIndex = -1;
}

int SimForm::ListCount(std::string_view control) const {
  return static_cast<int>(Get(control).list.size());
}

// A line that is not there reads as the empty text.
std::string SimForm::List(std::string_view control, int index) const {
  const SimControl& c = Get(control);
  // An index outside the list reads as empty instead of throwing.
  return index >= 0 && index < static_cast<int>(c.list.size()) ? c.list[index] : std::string();
}

int SimForm::ListIndex(std::string_view control) const {
  return Get(control).listIndex;
}

void SimForm::Look(std::string_view control, const SimControl& c) const {
  instance_.Line("look " + name_ + "." + std::string(control) + " color=" + ColorText(c.foreColor) +
                 " underline=" + (c.underline ? "1" : "0"));
}

void SimForm::SetForeColor(std::string_view control, uint32_t color) {
  SimControl& c = Get(control);
  // A look line is written only when the value changes, here and in the other look setters.
  if (c.foreColor == color) return;
  c.foreColor = color;
  Look(control, c);
}

void SimForm::SetFontUnderline(std::string_view control, bool underline) {
  SimControl& c = Get(control);
  if (c.underline == underline) return;
  c.underline = underline;
  Look(control, c);
}

// Controls have no place on the simulated screen: a move changes nothing the script sees.
void SimForm::MoveControl(std::string_view control, int, int, int, int) {
  Get(control);
}

void SimForm::SetBackColor(std::string_view control, uint32_t color) {
  SimControl& c = Get(control);
  if (c.backColor == color) return;
  c.backColor = color;
  instance_.Line("look " + name_ + "." + std::string(control) + " back=" + ColorText(color));
}

void SimForm::SetGraphical(std::string_view control) {
  SimControl& c = Get(control);
  if (c.graphical) return;
  c.graphical = true;
  instance_.Line("look " + name_ + "." + std::string(control) + " graphical");
}

ImageCanvas& SimForm::DrawnSurface() const {
  if (!surface_) throw std::logic_error(name_ + " has no drawn frame");
  return *surface_;
}

void SimForm::SetSurfacePointer(platform::MousePointer pointer) {
  if (pointer == pointer_) return;
  pointer_ = pointer;
  instance_.Line("pointer " + name_ + " " + std::to_string(static_cast<int>(pointer)));
}

void SimForm::SetSurfaceToolTip(std::string_view text) {
  if (text == tip_) return;
  tip_ = std::string(text);
  instance_.Line("tip " + name_ + " " + Quote(text));
}

void SimForm::Mouse(uint32_t message, uintptr_t button, int x, int y) {
  // The point counts as inside only when the form has a surface and the point lies within its
  // pixel bounds.
  const bool inside =
      surface_ && 0 <= x && x < surface_->Width() && 0 <= y && y < surface_->Height();
  // Captured is read before this message changes held_, so a button released outside the surface
  // still reaches it.
  const bool captured = held_ != 0;
  pointerX_ = x;
  pointerY_ = y;
  if (message == platform::WM_LBUTTONDOWN || message == platform::WM_RBUTTONDOWN ||
      message == platform::WM_LBUTTONDBLCLK || message == platform::WM_RBUTTONDBLCLK) {
    // A press outside the surface starts no capture and only ends the pointer's stay.
    if (!inside) return PointerLeft();
    held_ |= button;
  } else if (message == platform::WM_LBUTTONUP || message == platform::WM_RBUTTONUP) {
    held_ &= ~button;
  }
  // Outside with no button held, the surface gets nothing.
  if (!inside && !captured) return PointerLeft();
  // Sends WM_SETCURSOR first, with the surface's handle, the client hit code and the message. Then
  // the message itself goes to the surface with the held-buttons mask and the pixel position.
  instance_.procedures.Send(handle_, platform::WM_SETCURSOR, surfaceHandle_,
                            platform::MAKELPARAM(HTCLIENT, static_cast<int>(message)));
  instance_.procedures.Send(surfaceHandle_, message, held_, platform::MAKELPARAM(x, y));
  // Released outside, the pointer is no longer over the surface.
  if (!inside && held_ == 0) PointerLeft();
}

void SimForm::PointerLeft() {
  // Sends WM_MOUSELEAVE only while trackLeave_ is set and clears it, so each tracking yields at
  // most one leave.
  if (!trackLeave_) return;
  trackLeave_ = false;
  instance_.procedures.Send(surfaceHandle_, platform::WM_MOUSELEAVE, 0, 0);
}

void SimForm::StartMove() {
  instance_.Line("move " + name_ + " start");
  moving_ = true;
  moveFromX_ = pointerX_;
  moveFromY_ = pointerY_;
  moveFrom_ = rect_;
}

void SimForm::MoveTo(int x, int y) {
  pointerX_ = x;
  pointerY_ = y;
  platform::FormRect rect = moveFrom_;
  // The pointer's pixel distance becomes twips: moving from x 10 to x 25 at 15 twips per pixel
  // adds 225 to left.
  rect.left += (x - moveFromX_) * instance_.TwipsPerPixelX();
  rect.top += (y - moveFromY_) * instance_.TwipsPerPixelY();
  // When the position has not changed, no line is written and no message is sent.
  if (rect == rect_) return;
  instance_.Line("move " + name_ + " " + std::to_string(rect.left) + " " +
                 std::to_string(rect.top));
  Place(rect);
}

// The move loop ends with the button; the surface never sees that button go up.
void SimForm::EndMove() {
  moving_ = false;
  // Clears the left button from held_, so later mouse messages do not count the surface as
  // captured.
  held_ &= ~platform::MK_LBUTTON;
  instance_.Line("move " + name_ + " end");
}

void SimForm::PopupItems(std::string_view menu, const std::vector<platform::PopupItem>& items,
                         int x, int y) {
  // Replaces any pop-up that is still open with this one and its given items.
  instance_.world.popup = SimPopup{handle_, std::string(menu), items};
  instance_.Line("popup " + name_ + "." + std::string(menu));
  instance_.Line("popup at " + std::to_string(x) + " " + std::to_string(y));
  for (const platform::PopupItem& item : items) {
    std::string line =
        "item " + item.name + " " + (item.caption == "-" ? "-" : Quote(item.caption));
    if (!item.enabled) line += " disabled";
    if (item.checked) line += " checked";
    if (item.isDefault) line += " default";
    instance_.Line(line);
  }
}

void SimForm::PopupMenu(std::string_view menu, int) {
  // An unknown menu name is a fault of the program. The pop-up is opened without a list of items.
  if (!FindMenu(menu)) throw std::logic_error(name_ + " has no menu " + std::string(menu));
  // One pop-up menu is open at a time; it stays open until the script chooses an item.
  instance_.world.popup = SimPopup{handle_, std::string(menu), std::nullopt};
  instance_.Line("popup " + name_ + "." + std::string(menu));
}

platform::IconHandle SimForm::Icon() const {
  // Every form returns the same program icon.
  return SimWorld::kProgramIcon;
}

}  // namespace varnok::sim

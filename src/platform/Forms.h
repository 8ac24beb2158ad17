// The form toolkit the windows of the program are built with: forms with load and
// unload, controls addressed by name, and the events the logic handles.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Handles.h"

namespace varnok::platform {

// Colours: 0x00BBGGRR.
inline constexpr uint32_t RGB(uint8_t r, uint8_t g, uint8_t b) {
  return uint32_t{r} | uint32_t{g} << 8 | uint32_t{b} << 16;
}

class DrawnFrame;

// Pictures the program draws itself, for picture boxes and windows' icons.
enum class Picture { None, Logo };
// Mouse pointers of a control or of a drawn frame's surface, as Windows numbers them; 99 is
// Windows' own-image pointer, a hand here.
enum class MousePointer : int16_t { Default = 0, SizeNS = 7, SizeNWSE = 8, SizeWE = 9, Hand = 99 };

// PopupMenu's flag: the menu's right edge at the pointer.
inline constexpr int vbPopupMenuRightAlign = 8;

enum class ControlKind { Label, Button, CheckBox, TextBox, ComboBox, ListBox, PictureBox };

// One control of a form. Positions and sizes are twips, as the layouts are given.
struct ControlLayout {
  std::string name;  // "checkUsb", or the array's name "ComboKey"
  int index = -1;    // index in a control array, -1 for a plain control
  ControlKind kind = ControlKind::Label;
  std::string text;  // caption, or the first text of a box
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<std::string> list;    // entries of a combo or list box
  bool password = false;            // shows every character as "*"
  int maxLength = 0;                // 0: no limit
  bool isDefault = false;           // pressed by Enter
  bool isCancel = false;            // pressed by Esc
  Picture picture = Picture::None;  // what a picture box shows
  MousePointer mousePointer = MousePointer::Default;
  uint32_t foreColor = RGB(0, 0, 0);  // text colour of a label

  // "checkUsb" or "ComboKey(3)": how the logic, the scripts and the transcripts name it.
  std::string Id() const;
};

// What a window is for, so each desktop can place it: the lock cover lies over the whole
// screen above every other window and outside the window manager's hands; a dialog over
// the lock stays usable above the cover while the screen is locked; an ordinary window is
// the window manager's.
enum class WindowRole { Ordinary, LockCover, OverLock };

// One item of a menu; the caption "-" is a separator, "&" marks the access key.
struct MenuItemLayout {
  std::string name;  // "showMain"
  std::string caption;
};

// A menu of a form that only pops up (PopupMenu); forms show no menu bar.
struct MenuLayout {
  std::string name;  // "tray"
  std::string caption;
  std::vector<MenuItemLayout> items;
};

struct FormLayout {
  std::string name;     // "frmMain"
  std::string caption;  // the window title
  WindowRole role = WindowRole::Ordinary;
  bool borderless = false;  // no caption and no frame
  // The window draws its own title bar and frame (it is borderless too): its whole client
  // area is a surface the logic paints (Form::Frame), whose mouse input goes through the
  // surface's own window procedure in pixels (WindowProcedures::AddSurface).
  bool drawnFrame = false;
  // Opens centred on the screen (Windows' start-up position 2).
  bool startsCentred = false;
  int width = 0, height = 0;  // client area, twips
  // Tab order is the order of this list; labels take no focus.
  std::vector<ControlLayout> controls;
  std::vector<MenuLayout> menus;
};

// A place on the screen in twips.
struct FormRect {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const FormRect&) const = default;
};

// Window states of a form.
inline constexpr int vbNormal = 0;
inline constexpr int vbMinimized = 1;

// Appends a control to the layout; the reference lets the caller set what else it needs.
ControlLayout& AddControl(FormLayout& form, ControlKind kind, std::string name, std::string text,
                          int left, int top, int width, int height);

// Events of one form. Every handler has an empty default, as an event without code does.
class FormEvents {
 public:
  virtual ~FormEvents() = default;
  // The user asked the window to close (its frame's close button, Alt+F4). The logic
  // decides whether the form unloads; the backend never destroys a form by itself.
  virtual void Form_CloseRequest() = 0;
  // x and y are twips, as the platform delivers them.
  virtual void Form_MouseMove(int button, int shift, double x, double y) {
    (void)button, (void)shift, (void)x, (void)y;
  }
  virtual void Form_DblClick() {}
  virtual void Form_KeyDown(int keyCode, int shift) { (void)keyCode, (void)shift; }
  // A button was pressed, the user changed a check box, or clicked a label or a picture.
  virtual void Control_Click(std::string_view control) { (void)control; }
  // The pointer moved over a label or a picture box; x and y are twips in the control.
  virtual void Control_MouseMove(std::string_view control, int button, int shift, double x,
                                 double y) {
    (void)control, (void)button, (void)shift, (void)x, (void)y;
  }
  // An item of a popped-up menu was chosen.
  virtual void Menu_Click(std::string_view item) { (void)item; }
  // An entry was picked from a combo box's list.
  virtual void Control_Select(std::string_view control) { (void)control; }
  virtual void Control_LostFocus(std::string_view control) { (void)control; }

  // The window's client area changed size (by the program or by the window manager).
  virtual void Form_Resize() {}
  // Mouse on a drawn frame's surface, in its pixels; a double-click takes the place of the
  // second press. `button` and `shift` as in Form_MouseMove.
  virtual void Surface_MouseDown(int button, int shift, int x, int y) {
    (void)button, (void)shift, (void)x, (void)y;
  }
  virtual void Surface_MouseMove(int button, int shift, int x, int y) {
    (void)button, (void)shift, (void)x, (void)y;
  }
  virtual void Surface_MouseUp(int button, int shift, int x, int y) {
    (void)button, (void)shift, (void)x, (void)y;
  }
  virtual void Surface_DblClick() {}
};

// A loaded form. Destroying it unloads the window without asking its events; it may be
// destroyed from inside one of its own event handlers.
class Form {
 public:
  virtual ~Form() = default;
  virtual const std::string& Name() const = 0;
  virtual WindowHandle Handle() const = 0;

  // Shows the window; a minimised one comes back in its normal state (the program's windows
  // are out of the task list, so nothing else could bring it back).
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual bool Visible() const = 0;
  // Places the window, in twips of the screen.
  virtual void Move(int left, int top, int width, int height) = 0;

  // Text of a box or caption of a label, button or check box.
  virtual std::string Text(std::string_view control) const = 0;
  virtual void SetText(std::string_view control, std::string_view text) = 0;
  // Check box value: 1 ticked, 0 not.
  virtual int Value(std::string_view control) const = 0;
  virtual void SetValue(std::string_view control, int value) = 0;
  virtual void SetFocus(std::string_view control) = 0;

  // Lines of a list box, from 0. ListIndex is the selected line, -1 for none; removing a
  // line leaves no line selected.
  virtual void AddItem(std::string_view control, std::string_view text) = 0;
  virtual void RemoveItem(std::string_view control, int index) = 0;
  virtual void Clear(std::string_view control) = 0;
  virtual int ListCount(std::string_view control) const = 0;
  virtual std::string List(std::string_view control, int index) const = 0;
  virtual int ListIndex(std::string_view control) const = 0;

  // The look of a label's text.
  virtual void SetForeColor(std::string_view control, uint32_t color) = 0;
  virtual void SetFontUnderline(std::string_view control, bool underline) = 0;

  // Pops up a menu of the form's layout at the pointer and returns at once; a chosen item
  // arrives as Menu_Click. `flags`: vbPopupMenuRightAlign puts its right edge at the pointer.
  virtual void PopupMenu(std::string_view menu, int flags) = 0;

  // The window's icon: the program's own, the same for every form.
  virtual IconHandle Icon() const = 0;

  // Where the window is, its client area, in twips of the screen.
  virtual FormRect Rect() const = 0;
  // vbNormal or vbMinimized (iconified by the window manager). A drawn frame maximises by
  // moving the window, so the desktop never reports a maximised form.
  virtual int WindowState() const = 0;
  virtual void SetWindowState(int state) = 0;
  // Moves a control, in twips of the client area.
  virtual void MoveControl(std::string_view control, int left, int top, int width, int height) = 0;
  // A control's background colour (a button shows it only once graphical).
  virtual void SetBackColor(std::string_view control, uint32_t color) = 0;
  virtual void SetGraphical(std::string_view control) = 0;

  // The drawn frame of a form whose layout has one (drawnFrame), null for any other.
  virtual DrawnFrame* Frame() = 0;
};

class Forms {
 public:
  virtual ~Forms() = default;
  // Creates the window with its controls, hidden. Events go to `events`, which must
  // outlive the form.
  virtual std::unique_ptr<Form> Load(const FormLayout& layout, FormEvents& events) = 0;
  // Keeps every window of the program out of the taskbar and the task switcher.
  virtual void HideFromTaskList() = 0;
};

}  // namespace varnok::platform

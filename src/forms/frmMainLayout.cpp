// The settings window's controls in tab order, positions in twips.
#include <string>
#include <vector>

#include "forms/WaylandNotice.h"
#include "forms/frmMain.h"

namespace varnok::forms {

namespace {

using platform::ControlKind;
using platform::ControlLayout;

// These are the entries of the six modifier boxes. "None" marks an unused slot, which
// ComposeHotKey leaves out of the text and the modifiers.
const std::vector<std::string>& ModifierList() {
  static const std::vector<std::string> list{"Alt", "Ctrl", "Shift", "None"};
  return list;
}

// "F1" to "F12", "A" to "Z", "0" to "9", "Insert", "Delete".
const std::vector<std::string>& BaseKeyList() {
  // The list is built once, on the first call: 12 + 26 + 10 + 2 = 50 entries in this order. Every
  // entry passes IsBaseKeyName.
  static const std::vector<std::string> list = [] {
    std::vector<std::string> l;
    for (int i = 1; i <= 12; ++i) l.push_back("F" + std::to_string(i));
    for (char c = 'A'; c <= 'Z'; ++c) l.emplace_back(1, c);
    for (char c = '0'; c <= '9'; ++c) l.emplace_back(1, c);
    l.push_back("Insert");
    l.push_back("Delete");
    return l;
  }();
  return list;
}

// This list is only F1 to F12, the names IsLogonKeyName accepts, and it serves the logon-key box
// 8.
const std::vector<std::string>& LogonKeyList() {
  static const std::vector<std::string> list = [] {
    std::vector<std::string> l;
    for (int i = 1; i <= 12; ++i) l.push_back("F" + std::to_string(i));
    return l;
  }();
  return list;
}

// Only the common fields are set here. Every other field keeps the ControlLayout default until a
// caller changes it.
ControlLayout Control(ControlKind kind, std::string name, std::string text, int left, int top,
                      int width, int height) {
  ControlLayout c;
  c.kind = kind;
  c.name = std::move(name);
  c.text = std::move(text);
  c.left = left;
  c.top = top;
  c.width = width;
  c.height = height;
  return c;
}

// Every hot-key box has the name "ComboKey" and differs only by index, giving the ids ComboKey(0)
// to ComboKey(8) that the hot-key code reads. `text` is the entry the box starts with.
ControlLayout HotKeyBox(int index, std::string text, int left, int top, int width,
                        const std::vector<std::string>& list) {
  ControlLayout c =
      Control(ControlKind::ComboBox, "ComboKey", std::move(text), left, top, width, 300);
  c.index = index;
  c.list = list;
  return c;
}

// Password boxes start empty, mask what is typed and take at most 20 characters.
ControlLayout PasswordBox(std::string name, int left, int top, int width) {
  ControlLayout c = Control(ControlKind::TextBox, std::move(name), "", left, top, width, 270);
  c.password = true;
  c.maxLength = 20;
  return c;
}

}  // namespace

// Tab order follows the push order. Logon box 8 comes first, then boxes 0 to 3 in the row at top
// 1000 (the program hot key) and boxes 4 to 7 in the row at top 1400 (the lock hot key).
platform::FormLayout frmMainLayout(bool wayland) {
  platform::FormLayout f;
  f.name = "frmMain";
  f.caption = "Varnok V1.02";
  f.drawnFrame = true;  // zrForms1
  f.startsCentred = true;
  f.width = 4830;
  f.height = 3555;
  auto& c = f.controls;
  c.push_back(Control(ControlKind::CheckBox, "checkUsb", "验证USB", 240, 600, 975, 375));
  c.push_back(Control(ControlKind::CheckBox, "checkLock", "运行就锁屏", 1320, 660, 1215, 255));
  c.push_back(HotKeyBox(8, "F1", 3960, 640, 615, LogonKeyList()));
  const char* firstTexts[] = {"Alt", "Ctrl", "Shift"};
  // Both rows share these columns, and the fourth column is the base-key box. The program hot
  // key's boxes start as Alt, Ctrl, Shift, F1 and compose to "Alt+Ctrl+Shift+F1". The lock hot
  // key's boxes start the same but end in F2.
  const int lefts[] = {1200, 2040, 2880, 3840};
  for (int i = 0; i < 3; ++i)
    c.push_back(HotKeyBox(i, firstTexts[i], lefts[i], 1000, 735, ModifierList()));
  c.push_back(HotKeyBox(3, "F1", lefts[3], 1000, 735, BaseKeyList()));
  for (int i = 0; i < 3; ++i)
    c.push_back(HotKeyBox(4 + i, firstTexts[i], lefts[i], 1400, 735, ModifierList()));
  c.push_back(HotKeyBox(7, "F2", lefts[3], 1400, 735, BaseKeyList()));
  c.push_back(PasswordBox("textPwd", 1200, 1800, 3375));
  c.push_back(PasswordBox("textNewPwd", 1200, 2180, 1215));
  c.push_back(PasswordBox("textTruePwd", 3360, 2160, 1215));
  c.push_back(Control(ControlKind::CheckBox, "checkTray", "显示托盘", 240, 2520, 1100, 375));
  c.push_back(
      Control(ControlKind::CheckBox, "checkSystemRun", "是/否随系统启动", 2940, 2520, 1695, 375));
  ControlLayout ok = Control(ControlKind::Button, "cmdOK", "确定(&O)", 2880, 2940, 855, 375);
  ok.isDefault = true;
  c.push_back(ok);
  ControlLayout exit = Control(ControlKind::Button, "cmdExit", "退出(&C)", 3720, 2940, 855, 375);
  exit.isCancel = true;
  c.push_back(exit);
  // checkExitLock is pushed after the buttons, so it comes after them in tab order even though it
  // sits above them.
  c.push_back(
      Control(ControlKind::CheckBox, "checkExitLock", "退出USB锁屏", 1460, 2580, 1320, 255));
  // Labels stand before the boxes they name; their widths reach the box.
  c.push_back(Control(ControlKind::Label, "lShow", "验证框热键：", 2880, 690, 1080, 255));
  c.push_back(Control(ControlKind::Label, "lApp", "程序热键：", 240, 1040, 960, 255));
  c.push_back(Control(ControlKind::Label, "lScreen", "锁屏热键：", 240, 1460, 960, 255));
  c.push_back(Control(ControlKind::Label, "lLogonPwd", "登陆密码：", 240, 1865, 960, 255));
  c.push_back(Control(ControlKind::Label, "lNewPwd", "新的密码：", 240, 2240, 960, 255));
  c.push_back(Control(ControlKind::Label, "lTruePwd", "确认密码：", 2500, 2235, 860, 255));
  // The buttons end at 2940 + 375 = 3315, so the Wayland line goes at 3400. The window then grows
  // from 3555 to 3915 to hold it.
  if (wayland) {
    f.height += 360;
    c.push_back(
        Control(ControlKind::Label, "lWayland", kWaylandSettingsLine, 240, 3400, 4350, 255));
  }
  return f;
}

}  // namespace varnok::forms

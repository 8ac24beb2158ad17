#include "ui/frmAddUsb.h"

#include <optional>

#include "app/Program.h"
#include "app/frmMain.h"
#include "config/ADO.h"

namespace varnok::ui {

namespace {
constexpr const char* kList = "usbList";
}

frmAddUsb::frmAddUsb(app::Program& program) : Window(program.Platform()), program_(program) {}

platform::FormLayout frmAddUsb::Layout() const {
  using platform::AddControl;
  using platform::ControlKind;
  platform::FormLayout f;
  f.name = "frmAddUsb";
  f.caption = "Usb设置";
  f.drawnFrame = true;  // zrForms1
  f.startsCentred = true;
  f.width = 4485;
  f.height = 3090;
  AddControl(f, ControlKind::Label, "lShowMessage", "如果你已经把U盘插入了请把U盘拔除再接上！！",
             360, 720, 3975, 255);
  AddControl(f, ControlKind::ListBox, kList, "", 360, 1080, 3735, 1320);
  AddControl(f, ControlKind::Button, "cmdOK", "添加(&A)", 1320, 2520, 855, 375).isDefault = true;
  AddControl(f, ControlKind::Button, "cmdExit", "退出(&C)", 3240, 2520, 855, 375).isCancel = true;
  AddControl(f, ControlKind::Button, "cmdDel", "删除(&D)", 2280, 2520, 855, 375);
  AddControl(f, ControlKind::Button, "cmdShowAll", "刷新(R)", 360, 2520, 855, 375);
  return f;
}

void frmAddUsb::Form_Load() {
  program_.State().IsAddUsbOpen = true;
}

void frmAddUsb::Form_Unload(int& cancel) {
  (void)cancel;
  program_.State().IsAddUsbOpen = false;
}

void frmAddUsb::Control_Click(std::string_view control) {
  if (control == "cmdShowAll")
    cmdShowAll_Click();
  else if (control == "cmdOK")
    cmdOK_Click();
  else if (control == "cmdDel")
    cmdDel_Click();
  else if (control == "cmdExit")
    Unload();
}

void frmAddUsb::cmdShowAll_Click() {
  Form().Clear(kList);
  try {
    // A recordset of its own: events run between rows, and one of them may need the
    // shared one.
    ado::Recordset rs;
    rs.Open(ado::Source::Table("UsbInfo"), *program_.State().AdoConn);
    if (rs.RecordCount() == 0) return;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
      platform_.desktop.DoEvents();
      // The window may have gone while events ran.
      if (!Loaded()) return;
      Form().AddItem(kList, rs.Text("UsbDeviceID"));
    }
  } catch (const ado::Error& e) {
    Failed("device list not read", e);
  }
}

void frmAddUsb::cmdOK_Click() {
  platform::Form& f = Form();
  try {
    ado::Connection& connection = *program_.State().AdoConn;
    const int n = f.ListCount(kList);
    // One transaction: every line is stored, or none is. An empty list writes nothing and
    // needs no lock on the file.
    std::optional<ado::Transaction> transaction;
    if (n > 0) transaction.emplace(connection);
    ado::Recordset rs;
    rs.Open(ado::Source::Table("UsbInfo"), connection);
    // Every line becomes a row, whether the table holds that ID already or not.
    for (int i = 0; i < n; ++i) {
      rs.AddNew();
      rs.Update("UsbDeviceID", f.List(kList, i));
    }
    rs.Close();
    if (transaction) transaction->Commit();
  } catch (const ado::Error& e) {
    Failed("device not stored", e);
    return;
  }
  platform_.desktop.MessageBox(&f, "添加成功！！", "成功", platform::MB_OK);
  // USB checking by password follows the stored devices, as a save derives it.
  program_.Main().ApplyCheckUsb();
}

void frmAddUsb::cmdDel_Click() {
  platform::Form& f = Form();
  const int selected = f.ListIndex(kList);
  // Nothing selected: nothing to delete, and nothing to say.
  if (selected < 0) return;
  const std::string id = f.List(kList, selected);
  try {
    // The ID is bound as a parameter, so one with a quote still finds its row.
    ado::Recordset rs;
    rs.Open(ado::Source::Where("UsbInfo", "UsbDeviceID", id), *program_.State().AdoConn);
    // The first matching row only; others with the same ID stay.
    if (!rs.IsBOF()) rs.Delete();
    rs.Close();
  } catch (const ado::Error& e) {
    Failed("device not deleted", e);
    return;
  }
  f.RemoveItem(kList, selected);
  platform_.desktop.MessageBox(&f, "删除成功！！", "成功", platform::MB_OK);
  // USB checking by password follows the stored devices, as a save derives it.
  program_.Main().ApplyCheckUsb();
}

void frmAddUsb::Failed(const char* what, const ado::Error& e) {
  platform_.log.LogEvent(std::string(what) + ": " + e.what());
  // A file another program holds, or one that became read-only, is no damaged file: the
  // window stays and the user may try again.
  if (!e.IsTransient()) program_.EndWithDamagedDatabase(*this);
  platform_.desktop.MessageBox(&Form(), "连接数据库未成功！", "提示", platform::MB_ICONERROR);
}

}  // namespace varnok::ui

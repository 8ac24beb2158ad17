#include "forms/frmAddUsb.h"

#include <algorithm>
#include <optional>

#include "config/ADO.h"
#include "config/KeyBindings.h"
#include "forms/frmMain.h"

namespace varnok::forms {

namespace {
constexpr const char* kList = "usbList";
constexpr const char* kMessage = "lShowMessage";
constexpr const char* kPlugAgain = "如果你已经把U盘插入了请把U盘拔除再接上！！";
// Device IDs hold no blank, so the mark after one cannot be taken for part of it.
constexpr std::string_view kBoundMark = " (已绑定USB密钥)";
}  // namespace

std::string LineDeviceId(const std::string& line) {
  return line.ends_with(kBoundMark) ? line.substr(0, line.size() - kBoundMark.size()) : line;
}

frmAddUsb::frmAddUsb(const Context& context) : Window(context.platform), ctx_(context) {}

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
  AddControl(f, ControlKind::Label, kMessage, kPlugAgain, 360, 720, 3975, 255);
  AddControl(f, ControlKind::ListBox, kList, "", 360, 1080, 3735, 1320);
  AddControl(f, ControlKind::Button, "cmdOK", "添加(&A)", 1320, 2520, 855, 375).isDefault = true;
  AddControl(f, ControlKind::Button, "cmdExit", "退出(&C)", 3240, 2520, 855, 375).isCancel = true;
  AddControl(f, ControlKind::Button, "cmdDel", "删除(&D)", 2280, 2520, 855, 375);
  AddControl(f, ControlKind::Button, "cmdShowAll", "刷新(R)", 360, 2520, 855, 375);
  return f;
}

void frmAddUsb::Form_Load() {
  ctx_.state.IsAddUsbOpen = true;
}

void frmAddUsb::Form_Unload(int& cancel) {
  (void)cancel;
  ctx_.state.IsAddUsbOpen = false;
  // A key not yet touched stays unbound.
  toBind_.clear();
  binding_.reset();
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
    ado::Connection& connection = *ctx_.state.AdoConn;
    ado::Recordset rs;
    rs.Open(ado::Source::Table("UsbInfo"), connection);
    if (rs.RecordCount() == 0) return;
    std::vector<std::string> bound;
    for (const auto& b : config::ListKeyBindings(connection)) bound.push_back(b.deviceId);
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
      platform_.loop.DoEvents();
      // The window may have gone while events ran.
      if (!Loaded()) return;
      const std::string id = rs.Text("UsbDeviceID");
      const bool isBound = std::ranges::find(bound, id) != bound.end();
      Form().AddItem(kList, isBound ? id + std::string(kBoundMark) : id);
    }
  } catch (const ado::Error& e) {
    Failed("device list not read", e);
  }
}

void frmAddUsb::cmdOK_Click() {
  platform::Form& f = Form();
  try {
    ado::Connection& connection = *ctx_.state.AdoConn;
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
      rs.Update("UsbDeviceID", LineDeviceId(f.List(kList, i)));
    }
    rs.Close();
    if (transaction) transaction->Commit();
  } catch (const ado::Error& e) {
    Failed("device not stored", e);
    return;
  }
  // The security keys among the lines, each once, to be bound after the message.
  std::deque<std::string> keys;
  for (int i = 0; i < f.ListCount(kList); ++i) {
    const std::string id = LineDeviceId(f.List(kList, i));
    if (std::ranges::find(keys, id) == keys.end() && platform_.keys.IsSecurityKey(id))
      keys.push_back(id);
  }
  platform_.boxes.MessageBox(&f, "添加成功！！", "成功", platform::MB_OK);
  // USB checking by password follows the stored devices, as a save derives it.
  ctx_.windows.Main().ApplyCheckUsb();
  if (!Loaded() || binding_) return;
  toBind_ = std::move(keys);
  BindNext();
}

void frmAddUsb::BindNext() {
  if (toBind_.empty()) {
    Form().SetText(kMessage, kPlugAgain);
    return;
  }
  const std::string id = toBind_.front();
  toBind_.pop_front();
  Form().SetText(kMessage, "请触摸USB密钥以完成绑定！！");
  binding_ = platform_.keys.MakeCredential(
      id, platform::kTouchTimeoutMs, [this, id](const platform::BindResult& r) { Bound(id, r); });
}

void frmAddUsb::Bound(const std::string& id, const platform::BindResult& result) {
  // Released once this handler is done with it.
  const std::unique_ptr<platform::KeyRequest> done = std::move(binding_);
  platform::Form& f = Form();
  using platform::BindOutcome;
  switch (result.outcome) {
    case BindOutcome::Done:
      try {
        config::StoreKeyBinding(
            *ctx_.state.AdoConn,
            {id, result.credential.id, result.credential.publicKey, result.credential.signCount});
      } catch (const ado::Error& e) {
        Failed("key binding not stored", e);
        break;
      }
      platform_.log.LogEvent("USB key " + id + " bound");
      platform_.boxes.MessageBox(&f, "USB密钥绑定成功！！", "成功", platform::MB_OK);
      break;
    case BindOutcome::TouchTimedOut:
      platform_.boxes.MessageBox(&f, "等待触摸USB密钥超时，没有绑定！！", "提示",
                                 platform::MB_ICONWARNING);
      break;
    case BindOutcome::Refused:
      Unbound(id, "refused binding", result.detail, "USB密钥拒绝了绑定！！");
      break;
    case BindOutcome::NotFido2:
      // Bound through U2F, it could never open the lock without a touch.
      Unbound(id, "not bound: not a FIDO2 key", result.detail,
              "该USB密钥不支持FIDO2，没有绑定！！");
      break;
    case BindOutcome::Unproven:
      Unbound(id, "not bound: the credential made did not check out", result.detail,
              "USB密钥未能通过验证，没有绑定！！");
      break;
    case BindOutcome::NotSecurityKey:
      // Pulled out before it was asked: it stays a device like any other.
      platform_.log.LogEvent("USB key " + id + " not bound: no security key under it any more");
      break;
  }
  if (Loaded()) BindNext();
}

void frmAddUsb::Unbound(const std::string& id, const std::string& why, const std::string& detail,
                        const char* message) {
  platform_.log.LogEvent("USB key " + id + " " + why + (detail.empty() ? "" : ": " + detail));
  platform_.boxes.MessageBox(&Form(), message, "提示", platform::MB_ICONWARNING);
}

void frmAddUsb::cmdDel_Click() {
  platform::Form& f = Form();
  const int selected = f.ListIndex(kList);
  // Nothing selected: nothing to delete, and nothing to say.
  if (selected < 0) return;
  const std::string id = LineDeviceId(f.List(kList, selected));
  try {
    ado::Connection& connection = *ctx_.state.AdoConn;
    // The ID is bound as a parameter, so one with a quote still finds its row.
    ado::Recordset rs;
    rs.Open(ado::Source::Where("UsbInfo", "UsbDeviceID", id), connection);
    // The first matching row only; others with the same ID stay.
    if (!rs.IsBOF()) rs.Delete();
    rs.Close();
    // A device no longer registered keeps no key binding: registered again, it starts
    // unbound rather than asking a key it may no longer be.
    rs.Open(ado::Source::Where("UsbInfo", "UsbDeviceID", id), connection);
    const bool gone = rs.IsBOF();
    rs.Close();
    if (gone) config::RemoveKeyBinding(connection, id);
  } catch (const ado::Error& e) {
    Failed("device not deleted", e);
    return;
  }
  f.RemoveItem(kList, selected);
  platform_.boxes.MessageBox(&f, "删除成功！！", "成功", platform::MB_OK);
  // USB checking by password follows the stored devices, as a save derives it.
  ctx_.windows.Main().ApplyCheckUsb();
}

void frmAddUsb::Failed(const char* what, const ado::Error& e) {
  platform_.log.LogEvent(std::string(what) + ": " + e.what());
  // A file another program holds, or one that became read-only, is no damaged file: the
  // window stays and the user may try again.
  if (!e.IsTransient()) EndWithDamagedDatabase(ctx_, *this);
  platform_.boxes.MessageBox(&Form(), "连接数据库未成功！", "提示", platform::MB_ICONERROR);
}

}  // namespace varnok::forms

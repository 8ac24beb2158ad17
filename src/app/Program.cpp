#include "app/Program.h"

#include "app/Window.h"
#include "app/frmMain.h"
#include "hotkeys/HotKey.h"
#include "lock/SessionLock.h"
#include "lock/frmLock.h"
#include "lock/frmLogon.h"
#include "shell/Reg.h"
#include "ui/frmAbout.h"
#include "ui/frmAddUsb.h"

namespace varnok::app {

Program::Program(platform::Platform platform, config::Secrets secrets)
    : platform_(platform),
      secrets_(std::move(secrets)),
      lock_(std::make_unique<lock::frmLock>(*this)),
      logon_(std::make_unique<lock::frmLogon>(*this)),
      addUsb_(std::make_unique<ui::frmAddUsb>(*this)),
      about_(std::make_unique<ui::frmAbout>(*this)),
      hotKey_(std::make_unique<hotkeys::HotKey>(*this)),
      reg_(std::make_unique<shell::Reg>(platform_.registry)) {}

Program::~Program() = default;

void Program::EndWithDamagedDatabase(Window& caller) {
  platform_.desktop.MessageBox(nullptr, "数据库被破坏！！请到网站重新下载！！", "提示",
                               platform::MB_ICONERROR);
  state_.AdoRs.reset();
  if (state_.AdoConn) state_.AdoConn->Close();
  caller.Unload();
  ReleaseDesktopForExit();
  caller.EndProgram();
}

skin::zrForms* Program::Skin(std::string_view form) {
  Window* window = nullptr;
  if (form == "frmMain") window = main_.get();
  if (form == "frmLogon") window = logon_.get();
  if (form == "frmAddUsb") window = addUsb_.get();
  if (window == nullptr || window->Skin() == nullptr) return nullptr;
  return &window->Skin()->Control();
}

void Program::ReleaseDesktopForExit() {
  state_.KeyHookHandle.reset();
  if (lock_->Loaded()) lock_->Unload();
}

void Program::Start() {
  main_ = std::make_unique<frmMain>(*this);
  // Hidden until a hot key or the tray shows it: its title bar is drawn then.
  main_->LoadHidden();
  // A second instance has unloaded itself by now: it never holds the session's sleep.
  if (!main_->Loaded()) return;
  sessionLock_ = std::make_unique<lock::SessionLock>(*lock_, platform_.session, platform_.log);
  platform_.session.Watch(*sessionLock_);
}

}  // namespace varnok::app

#include "app/Program.h"

#include "forms/HotKeyDispatch.h"
#include "forms/frmAbout.h"
#include "forms/frmAddUsb.h"
#include "forms/frmLock.h"
#include "forms/frmLogon.h"
#include "forms/frmMain.h"
#include "hotkeys/HotKey.h"
#include "lock/SessionLock.h"

namespace varnok::app {

Program::Program(platform::Platform platform, config::Secrets secrets)
    : platform_(platform),
      secrets_(std::move(secrets)),
      lock_(std::make_unique<forms::frmLock>(context_)),
      logon_(std::make_unique<forms::frmLogon>(context_)),
      addUsb_(std::make_unique<forms::frmAddUsb>(context_)),
      about_(std::make_unique<forms::frmAbout>(context_)) {}

Program::~Program() = default;

void Program::Start() {
  main_ = std::make_unique<forms::frmMain>(context_);
  // Hidden until a hot key or the tray shows it: its title bar is drawn then.
  main_->LoadHidden();
  // A second instance has unloaded itself by now: it never holds the session's sleep.
  if (!main_->Loaded()) return;
  sessionLock_ = std::make_unique<lock::SessionLock>(
      [this] { lock_->LockScreenFun(); }, [this](bool taken) { logon_->InputTaken(taken); },
      platform_.session, platform_.log);
  platform_.session.Watch(*sessionLock_);
}

bool Program::LockOnRequest() {
  forms::HotKeyDispatch(context_).HotKeyAction(hotkeys::kLockHotKey);
  return state_.IsLocked;
}

}  // namespace varnok::app

#include "app/Program.h"

#include "forms/HotKeyDispatch.h"
#include "forms/WaylandNotice.h"
#include "forms/frmAbout.h"
#include "forms/frmAddUsb.h"
#include "forms/frmLock.h"
#include "forms/frmLogon.h"
#include "forms/frmMain.h"
#include "hotkeys/HotKey.h"
#include "lock/SessionKind.h"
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
  // Known before the settings window loads: a start locked goes the Wayland way too.
  const std::optional<std::string> wayland =
      lock::WaylandByEnvironment(platform_.process.Environment("WAYLAND_DISPLAY"),
                                 platform_.process.Environment("XDG_SESSION_TYPE"));
  state_.IsWayland = wayland.has_value();
  lock::LogSessionKind(platform_.log, wayland);
  main_ = std::make_unique<forms::frmMain>(context_);
  // Hidden until a hot key or the tray shows it: its title bar is drawn then.
  main_->LoadHidden();
  // A second instance has unloaded itself by now: it never holds the session's sleep.
  if (!main_->Loaded()) return;
  sessionLock_ = std::make_unique<lock::SessionLock>(
      [this] { lock_->LockScreenFun(); }, [this](bool taken) { logon_->InputTaken(taken); },
      state_.IsWayland, platform_.session, platform_.log);
  platform_.session.Watch(*sessionLock_);
  if (state_.IsWayland) forms::SayWhatTheKeyDoesOnWayland(platform_);
}

bool Program::LockOnRequest() {
  const unsigned taken = lock_->SessionLocksTaken();
  forms::HotKeyDispatch(context_).HotKeyAction(hotkeys::kLockHotKey);
  // On a Wayland session the login manager's locker covers: a request it took is a lock.
  return state_.IsLocked || lock_->SessionLocksTaken() > taken;
}

}  // namespace varnok::app

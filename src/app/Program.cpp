#include "app/Program.h"

#include "app/frmMain.h"
#include "lock/frmLock.h"
#include "lock/frmLogon.h"

namespace varnok::app {

Program::Program(platform::Platform platform, config::Secrets secrets)
    : platform_(platform),
      secrets_(std::move(secrets)),
      lock_(std::make_unique<lock::frmLock>(*this)),
      logon_(std::make_unique<lock::frmLogon>(*this)) {}

Program::~Program() = default;

void Program::ReleaseDesktopForExit() {
  if (state_.KeyHookHandle != 0) {
    platform_.desktop.UnhookWindowsHookEx(state_.KeyHookHandle);
    state_.KeyHookHandle = 0;
  }
  if (lock_->Loaded()) lock_->Unload();
}

void Program::Start() {
  main_ = std::make_unique<frmMain>(*this);
  main_->Form();
}

}  // namespace varnok::app

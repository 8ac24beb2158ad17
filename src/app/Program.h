// One running program: what builds it. It owns the platform it was given, the state the
// windows share and the windows themselves, which reach one another through it as Windows.
#pragma once

#include <memory>

#include "config/Secrets.h"
#include "forms/Windows.h"
#include "platform/Platform.h"
#include "state/ProcessState.h"

namespace varnok::lock {
class SessionLock;
}
namespace varnok::app {

class Program final : public forms::Windows {
 public:
  Program(platform::Platform platform, config::Secrets secrets);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Creates the settings window; its load sequence runs, then the program watches the
  // session (its lock request, sleep, the screen saver). Returns when that is done (or the
  // sequence ended the program through the platform).
  void Start();

  // A lock asked for from outside the program: carried out as the lock hot key's press is.
  // Whether the screen is locked after it (on a Wayland session: whether the login manager
  // took the lock).
  bool LockOnRequest();

  state::ProcessState& State() { return state_; }
  platform::Platform& Platform() { return platform_; }
  bool Started() const { return main_ != nullptr; }

  forms::frmMain& Main() override { return *main_; }
  forms::frmLock& Lock() override { return *lock_; }
  forms::frmLogon& Logon() override { return *logon_; }
  forms::frmAddUsb& AddUsb() override { return *addUsb_; }
  forms::frmAbout& About() override { return *about_; }

 private:
  platform::Platform platform_;
  config::Secrets secrets_;
  state::ProcessState state_;
  forms::Context context_{platform_, state_, secrets_, *this};
  std::unique_ptr<forms::frmMain> main_;
  std::unique_ptr<forms::frmLock> lock_;
  std::unique_ptr<forms::frmLogon> logon_;
  std::unique_ptr<forms::frmAddUsb> addUsb_;
  std::unique_ptr<forms::frmAbout> about_;
  std::unique_ptr<lock::SessionLock> sessionLock_;
};

}  // namespace varnok::app

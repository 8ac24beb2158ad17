// One running program: its process-wide state, its platform and its windows.
#pragma once

#include <memory>

#include "app/State.h"
#include "config/Secrets.h"
#include "platform/Platform.h"

namespace varnok::app {

class frmMain;

class Program {
 public:
  Program(platform::Platform platform, config::Secrets secrets);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Creates the settings window; its load sequence runs. Returns when the sequence has
  // finished (or ended the program through the platform).
  void Start();

  ProcessState& State() { return state_; }
  platform::Platform& Platform() { return platform_; }
  const config::Secrets& Secrets() const { return secrets_; }
  frmMain& Main() { return *main_; }
  bool Started() const { return main_ != nullptr; }

 private:
  platform::Platform platform_;
  config::Secrets secrets_;
  ProcessState state_;
  std::unique_ptr<frmMain> main_;
};

}  // namespace varnok::app

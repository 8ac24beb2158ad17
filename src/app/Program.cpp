#include "app/Program.h"

#include "app/frmMain.h"

namespace varnok::app {

Program::Program(platform::Platform platform, config::Secrets secrets)
    : platform_(platform), secrets_(std::move(secrets)) {}

Program::~Program() = default;

void Program::Start() {
  main_ = std::make_unique<frmMain>(*this);
  main_->Form();
}

}  // namespace varnok::app

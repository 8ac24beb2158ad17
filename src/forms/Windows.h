// How the program's windows reach one another: the five windows by name, and what each window
// is built with. The program that builds them implements Windows; no window sees more of it.
#pragma once

#include "config/Secrets.h"
#include "platform/Platform.h"
#include "state/ProcessState.h"

namespace varnok::forms {

class Window;
class frmMain;
class frmLock;
class frmLogon;
class frmAddUsb;
class frmAbout;

class Windows {
 public:
  // Only once the program has started: the settings window comes with the start.
  virtual frmMain& Main() = 0;
  virtual frmLock& Lock() = 0;
  virtual frmLogon& Logon() = 0;
  virtual frmAddUsb& AddUsb() = 0;
  virtual frmAbout& About() = 0;

 protected:
  ~Windows() = default;
};

// Every window gets the same: the platform, the state the windows share, the secrets and the
// other windows.
struct Context {
  platform::Platform& platform;
  state::ProcessState& state;
  const config::Secrets& secrets;
  Windows& windows;
};

// Before the program ends from the logon dialog: the keyboard filter goes, and a lock that is
// still up gives the desktop back, so no panel stays hidden after the end.
void ReleaseDesktopForExit(const Context& context);

// The database cannot serve: says so, closes it, unloads `caller`, gives the desktop back and
// ends the program.
[[noreturn]] void EndWithDamagedDatabase(const Context& context, Window& caller);

}  // namespace varnok::forms

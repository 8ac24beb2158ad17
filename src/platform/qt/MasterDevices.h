// XInput 2 master devices while locked. The grabs hold the core keyboard and pointer only: a
// slave device attached to another master (one another client added) sends its keys and
// clicks wherever that master's focus is, grabs or not. So for the whole lock every slave
// keyboard and pointer is attached to the core master of its kind: at the start (a master
// added before the lock) and at every change of the device hierarchy, which is watched on the
// root. The devices moved go back to their former master at the unlock, where it still is.
// What is done goes to the trace.
//
// The XTEST devices the server makes for each master cannot be moved; they carry only what
// their own master's client sends, never the owner's keys.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <set>
#include <vector>

namespace varnok::platform {

class MasterDevices {
 public:
  void Start();
  void Stop();
  // A hierarchy change while locked: every slave back on the core masters.
  void OnEvent(const xcb_generic_event_t& event);

 private:
  struct Moved {
    uint16_t slave;
    uint16_t master;
  };
  void AttachToCore();

  bool active_ = false;
  uint8_t opcode_ = 0;  // the XInput extension's, 0 without it
  // Qt's own XI2 selection for every device on the root, put back at the end.
  std::vector<uint32_t> rootMask_;
  std::vector<Moved> moved_;
  std::set<uint16_t> refused_;  // slaves the server would not move: not asked again
};

}  // namespace varnok::platform

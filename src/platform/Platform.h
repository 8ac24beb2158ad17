// Every platform service the logic calls, handed to a program instance at its start.
#pragma once

#include "platform/Desktop.h"
#include "platform/EventLog.h"
#include "platform/Forms.h"
#include "platform/KeptState.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/SecurityKeys.h"
#include "platform/Session.h"
#include "platform/Theme.h"
#include "platform/Tray.h"
#include "platform/UsbEvents.h"

namespace varnok::platform {

struct Platform {
  Desktop& desktop;
  Forms& forms;
  Process& process;
  UsbEvents& usb;
  EventLog& log;
  Tray& tray;
  Registry& registry;
  Theme& theme;
  Session& session;
  KeptState& kept;
  SecurityKeys& keys;
};

}  // namespace varnok::platform

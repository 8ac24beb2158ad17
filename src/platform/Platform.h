// Every platform service the logic calls, handed to a program instance at its start.
#pragma once

#include "platform/Browser.h"
#include "platform/DesktopWindows.h"
#include "platform/EventLog.h"
#include "platform/EventLoop.h"
#include "platform/Forms.h"
#include "platform/KeptState.h"
#include "platform/Keyboard.h"
#include "platform/MessageBoxes.h"
#include "platform/OwnWindows.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/Screen.h"
#include "platform/SecurityKeys.h"
#include "platform/Session.h"
#include "platform/Theme.h"
#include "platform/Timers.h"
#include "platform/Tray.h"
#include "platform/UsbEvents.h"

namespace varnok::platform {

// The desktop's services come one concern each; one backend object may serve several.
struct Platform {
  MessageBoxes& boxes;
  EventLoop& loop;
  Screen& screen;
  Timers& timers;
  DesktopWindows& desktopWindows;
  OwnWindows& ownWindows;
  Keyboard& keyboard;
  Browser& browser;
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

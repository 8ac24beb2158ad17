#include <xcb/xcb.h>
#include "watchdog/Protocol.h"
  #  include "platform/Desktop.h"

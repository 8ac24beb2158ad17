// The desktop's handler of addresses: the web browser.
#pragma once

#include <string_view>

namespace varnok::platform {

class Browser {
 public:
  virtual ~Browser() = default;
  // Opens the address in the desktop's handler for it (a web browser), never through a
  // command line. False when no handler took it.
  virtual bool OpenUrl(std::string_view url) = 0;
};

}  // namespace varnok::platform

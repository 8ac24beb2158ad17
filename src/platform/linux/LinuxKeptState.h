// Kept values as files of the user's state folder ($XDG_STATE_HOME/varnok/, by default
// ~/.local/state/varnok/): the folder mode 0700, each file 0600, replaced atomically.
#pragma once

#include <string>

#include "platform/KeptState.h"

namespace varnok::platform {

class LinuxKeptState : public KeptState {
 public:
  // `folder` empty: the user's state folder; a user without a home keeps nothing.
  explicit LinuxKeptState(std::string folder = {});

  std::optional<std::string> Read(std::string_view name) override;
  bool Write(std::string_view name, std::string_view value) override;
  bool Remove(std::string_view name) override;
  int64_t NowUnixMs() override;

 private:
  std::string folder_;
};

}  // namespace varnok::platform

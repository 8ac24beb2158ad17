#include "platform/Forms.h"

namespace varnok::platform {

std::string ControlLayout::Id() const {
  return index < 0 ? name : name + "(" + std::to_string(index) + ")";
}

}  // namespace varnok::platform

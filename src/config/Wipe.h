// Wiping what held a secret (a password, its enciphered form, a key) before the memory is
// freed or reused, so no copy of it lingers on the heap.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace varnok::secret {

// Overwrites the whole buffer of `text`, its spare capacity included, with zeros that the
// compiler may not leave out, and leaves it empty. The buffer stays where it was.
void Wipe(std::string& text);

// Wipes the strings it names when the scope ends, whichever way it ends.
template <std::size_t N>
class WipeAtExit {
 public:
  template <class... Strings>
  explicit WipeAtExit(Strings&... strings) : strings_{&strings...} {}
  ~WipeAtExit() {
    for (std::string* text : strings_) Wipe(*text);
  }
  WipeAtExit(const WipeAtExit&) = delete;
  WipeAtExit& operator=(const WipeAtExit&) = delete;

 private:
  std::array<std::string*, N> strings_;
};
template <class... Strings>
WipeAtExit(Strings&...) -> WipeAtExit<sizeof...(Strings)>;

}  // namespace varnok::secret

// Who makes the program and where to find it, as the About window shows them.
#pragma once

namespace varnok::forms {

inline constexpr const char* kAuthor = "Varnok 开发组";
inline constexpr const char* kEmail = "varnok@varnok.org";
inline constexpr const char* kHomePage = "https://varnok.org/";

}  // namespace varnok::forms

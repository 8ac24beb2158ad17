// Who makes the program and where to find it, as the About window shows them. A build may
// set its own (VARNOK_AUTHOR, VARNOK_EMAIL, VARNOK_HOMEPAGE in CMake).
#pragma once

namespace varnok::ui {

#ifndef VARNOK_AUTHOR
#define VARNOK_AUTHOR "Varnok 开发组"
#endif
#ifndef VARNOK_EMAIL
#define VARNOK_EMAIL "varnok@varnok.org"
#endif
#ifndef VARNOK_HOMEPAGE
#define VARNOK_HOMEPAGE "https://varnok.org/"
#endif

inline constexpr const char* kAuthor = VARNOK_AUTHOR;
inline constexpr const char* kEmail = VARNOK_EMAIL;
inline constexpr const char* kHomePage = VARNOK_HOMEPAGE;

}  // namespace varnok::ui

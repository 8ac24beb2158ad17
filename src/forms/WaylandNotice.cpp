/*
 * Shows the Wayland notice at most once while its keeping holds: a kept flag under a fixed name is
 * read before the message box and written as "1" after it.
 */
#include "forms/WaylandNotice.h"

namespace varnok::forms {

namespace {
constexpr const char* kWaylandNoticeKept = "wayland-notice-said";
constexpr const char* kWaylandNoticeCaption = "提示";
constexpr const char* kWaylandNotice =
    "这是 Wayland 会话：本程序不能在这里显示自己的锁屏，锁定时由登录管理器锁定会话，"
    "由桌面自己的锁屏程序遮住屏幕；注册的USB钥匙不能控制它的解锁，解锁要用桌面的密码。\n\n"
    "仍然可用：拔出钥匙即锁定会话；托盘图标；设置；USB设备列表；FIDO2 绑定。";
}  // namespace

void SayWhatTheKeyDoesOnWayland(platform::Platform& platform) {
  if (platform.kept.Read(kWaylandNoticeKept)) return;
  platform.boxes.MessageBox(nullptr, kWaylandNotice, kWaylandNoticeCaption,
                            platform::MB_ICONINFORMATION);
  if (!platform.kept.Write(kWaylandNoticeKept, "1"))
    platform.log.LogEvent(
        "the Wayland notice could not be kept as said; the next start says it again");
}

}  // namespace varnok::forms

/*
 * Two exit paths the windows share. One removes the keyboard filter and unloads a loaded lock
 * window. The other reports a damaged database, then drops the recordset before closing the
 * connection.
 */
#include "forms/Windows.h"

#include "forms/Window.h"
#include "forms/frmLock.h"

namespace varnok::forms {

void ReleaseDesktopForExit(const Context& context) {
  context.state.KeyHookHandle.reset();
  frmLock& lock = context.windows.Lock();
  if (lock.Loaded()) lock.Unload();
}

void EndWithDamagedDatabase(const Context& context, Window& caller) {
  state::ProcessState& st = context.state;
  context.platform.boxes.MessageBox(nullptr, "数据库被破坏！！请到网站重新下载！！", "提示",
                                    platform::MB_ICONERROR);
  st.AdoRs.reset();
  if (st.AdoConn) st.AdoConn->Close();
  // The result of Unload is not checked: a handler that cancels still ends the program.
  caller.Unload();
  ReleaseDesktopForExit(context);
  caller.EndProgram();
}

}  // namespace varnok::forms

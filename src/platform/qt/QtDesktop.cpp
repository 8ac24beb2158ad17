#include "platform/qt/QtDesktop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <string>

#include "platform/Messages.h"
#include "platform/qt/LayeredWindow.h"
#include "platform/qt/OwnWindows.h"
#include "platform/qt/QtForms.h"
#include "platform/qt/QtText.h"
#include "platform/qt/Trace.h"
#include "platform/qt/Twips.h"
#include "platform/qt/WindowTitle.h"
#include "platform/qt/X11.h"

namespace varnok::platform {

namespace {

constexpr const char* kExStyle = "varnokExStyle";
constexpr auto kForeignSettles = std::chrono::milliseconds(kForegroundSettleMs);

QMessageBox::Icon IconOf(int style) {
  switch (style & 0x70) {
    case MB_ICONERROR:
      return QMessageBox::Critical;
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    case MB_ICONWARNING:
      return QMessageBox::Warning;
    case MB_ICONINFORMATION:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// A message box that says when it is about to hide, as the forms do.
class Box : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;
  void setVisible(bool visible) override {
    if (!visible && isVisible()) own::AnnounceHide(*this);
    QMessageBox::setVisible(visible);
  }
};

}  // namespace

QtDesktop::QtDesktop(EventLog& log)
    : hotKeys_(symbols_, procedures_, log),
      life_(log, stacking_),
      onX11_(x11::Connection() != nullptr) {
  if (!onX11_) return;
  qApp->installNativeEventFilter(&router_);
  qApp->installNativeEventFilter(&life_.Grab());
  qApp->installNativeEventFilter(&stacking_);
  qApp->installNativeEventFilter(&timers_);
  life_.Watch();
  qApp->installEventFilter(&stacking_);
  timers_.BeforeOverdue([this] { stacking_.CatchUp(); });
}

QtDesktop::~QtDesktop() {
  if (!onX11_) return;
  qApp->removeEventFilter(&stacking_);
  life_.Unwatch();
  qApp->removeNativeEventFilter(&timers_);
  qApp->removeNativeEventFilter(&stacking_);
  qApp->removeNativeEventFilter(&life_.Grab());
  qApp->removeNativeEventFilter(&router_);
}

void QtDesktop::MessageBox(const Form* owner, std::string_view text, std::string_view caption,
                           int style) {
  // The simulated desktop's transcript line, so a test can tell which box is up.
  trace::Line("msgbox %s %d \"%.*s\" \"%.*s\"", owner ? owner->Name().c_str() : "-", style,
              static_cast<int>(caption.size()), caption.data(), static_cast<int>(text.size()),
              text.data());
  // Not a child of the owner's widget: the owner may be unloaded while the box is open.
  Box box(IconOf(style), ToQ(caption), ToQ(text), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  // A title and a close button on the frame, as a message box has; no minimize or maximize.
  box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                     Qt::WindowCloseButtonHint);
  if (trace::On()) {
    // A line of its own: tests match the box's line above exactly.
    std::string buttons;
    for (const QAbstractButton* button : box.buttons())
      buttons += " \"" + button->text().toStdString() + "\"";
    trace::Line("box buttons%s", buttons.c_str());
  }
  const auto* form = dynamic_cast<const QtForm*>(owner);
  if (form && form->Visible()) {
    box.winId();
    box.windowHandle()->setTransientParent(form->Widget()->windowHandle());
  }
  box.exec();
}

void QtDesktop::DoEvents() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtDesktop::Sleep(int ms) {
  // Events keep running while it waits: the logon dialog stays usable in the exit wait.
  QEventLoop loop;
  QTimer::singleShot(std::max(ms, 0), Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

int64_t QtDesktop::GetTickCount() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int QtDesktop::ScreenWidth() const {
  const QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().width() * TwipsPerPixelX() : 0;
}

int QtDesktop::ScreenHeight() const {
  const QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().height() * TwipsPerPixelY() : 0;
}

std::optional<RECT> QtDesktop::GetWorkArea() {
  if (onX11_) {
    const xcb_window_t root = x11::Root();
    const auto current =
        x11::Property32(root, x11::Atom("_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL);
    const auto areas = x11::Property32(root, x11::Atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL);
    // Four numbers (x, y, width, height) for each desktop.
    const size_t at = 4 * (current.empty() ? 0 : current.front());
    if (at + 4 <= areas.size()) {
      const auto x = static_cast<int>(areas[at]), y = static_cast<int>(areas[at + 1]);
      return RECT{x, y, x + static_cast<int>(areas[at + 2]), y + static_cast<int>(areas[at + 3])};
    }
  }
  const QScreen* s = QGuiApplication::primaryScreen();
  if (!s) return std::nullopt;
  const QRect free = s->availableGeometry();
  return RECT{free.left(), free.top(), free.left() + free.width(), free.top() + free.height()};
}

int QtDesktop::TwipsPerPixelX() const {
  return twips::PerPixelX();
}
int QtDesktop::TwipsPerPixelY() const {
  return twips::PerPixelY();
}

std::unique_ptr<Timer> QtDesktop::CreateTimer(std::string_view name, int intervalMs,
                                              std::function<void()> onTick) {
  (void)name;  // the name serves the simulated desktop's transcript
  return timers_.Create(intervalMs, std::move(onTick));
}

WindowHandle QtDesktop::FindWindow(std::string_view className, const char* title) {
  if (className == "Shell_TrayWnd" && title == nullptr) {
    // Every lock starts here: the benchmark times the lock from this line.
    trace::Line("taskbar lookup %lld", trace::NowNs());
    return DockWindows::Find().empty() && !life_.Panels().Hidden() ? 0 : kTaskbar;
  }
  if (title == nullptr) return 0;
  // By title: the program's own windows first, then those the window manager lists.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (own::IsUserWindow(*w) && w->isVisible() && w->windowTitle() == ToQ(title))
      return static_cast<WindowHandle>(w->internalWinId());
  if (!onX11_) return 0;
  for (uint32_t w : x11::Property32(x11::Root(), x11::Atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW))
    if (x11::WindowTitle(w) == title) return w;
  return 0;
}

void QtDesktop::ShowWindow(WindowHandle window, int command) {
  const bool show = command != SW_HIDE;
  if (window == kTaskbar) {
    show ? life_.Panels().Show() : life_.Panels().Hide();
  } else if (QWidget* w = own::Window(window)) {
    show ? w->show() : w->hide();
  }
}

WindowHandle QtDesktop::GetForegroundWindow() {
  if (!onX11_) {
    const QWidget* active = QApplication::activeWindow();
    return active ? static_cast<WindowHandle>(active->internalWinId()) : 0;
  }
  // A window that went away hands the foreground back to the program's newest window; the
  // window manager may not have caught up yet.
  if (stacking_.Reclaiming() && stacking_.Top() != XCB_NONE) return stacking_.Top();
  // The program's own windows first, message boxes included: they bypass the window
  // manager while locked, so it does not name them active. Known from focus events, and the
  // active window from its property's changes, so a tick while nothing changes makes no
  // round trip to the server.
  if (stacking_.OwnFocus() != XCB_NONE && own::Window(stacking_.OwnFocus()))
    return stacking_.OwnFocus();
  const WindowHandle foreign = stacking_.Foreground().ActiveWindow();
  // Show makes the lock window the foreground at once; its X focus comes a moment later.
  if (foreign != 0 && foreign == stacking_.ActiveBeforeFocus()) return 0;
  // Another client's window counts once it has held the foreground for a moment. The window
  // manager hands the focus on when a window goes, and the program takes it back as soon as
  // it sees that window's unmap; a tick that comes between must not take the window that
  // held the focus for an instant for one that came to the front.
  const auto now = std::chrono::steady_clock::now();
  if (foreign != foreign_.window) foreign_ = {foreign, now};
  return foreign != 0 && now - foreign_.since >= kForeignSettles ? foreign : 0;
}

std::string QtDesktop::GetWindowText(WindowHandle window) {
  if (window == 0 || window == kTaskbar) return {};
  if (const QWidget* w = own::Window(window)) return w->windowTitle().toStdString();
  return onX11_ ? stacking_.Foreground().Title(static_cast<xcb_window_t>(window)) : std::string();
}

void QtDesktop::PostMessage(WindowHandle window, uint32_t message, uintptr_t, intptr_t) {
  if (message != WM_CLOSE || window == 0 || window == kTaskbar) return;
  if (QWidget* w = own::Window(window)) {
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
      // Closed as if its OK button were pressed, once the running handler has returned.
      QMetaObject::invokeMethod(
          box,
          [box] {
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
              ok->click();
            else
              box->reject();
          },
          Qt::QueuedConnection);
    } else {
      // A form decides for itself (Form_CloseRequest), as with its frame's close button.
      QCoreApplication::postEvent(w, new QCloseEvent);
    }
    return;
  }
  if (!onX11_) return;
  trace::Line("close asked 0x%x", static_cast<unsigned>(window));
  // The window manager closes it politely (WM_DELETE_WINDOW) or ends its client. Source 2:
  // the request comes on the user's behalf, as from a pager.
  x11::SendToRoot(static_cast<xcb_window_t>(window), x11::Atom("_NET_CLOSE_WINDOW"),
                  {XCB_CURRENT_TIME, 2, 0, 0, 0});
}

intptr_t QtDesktop::GetWindowLong(WindowHandle window, int index) {
  if (index == GWL_WNDPROC) return procedures_.Get(window);
  const QWidget* w = own::Window(window);
  if (index != GWL_EXSTYLE || !w) return 0;
  return static_cast<intptr_t>(w->property(kExStyle).toLongLong());
}

intptr_t QtDesktop::SetWindowLong(WindowHandle window, int index, intptr_t value) {
  if (index == GWL_WNDPROC) return procedures_.Set(window, value);
  QWidget* w = own::Window(window);
  if (index != GWL_EXSTYLE || !w) return 0;
  const intptr_t old = GetWindowLong(window, index);
  // Only WS_EX_LAYERED means anything here; the style is kept so it reads back as written.
  w->setProperty(kExStyle, static_cast<qlonglong>(value));
  return old;
}

WNDPROC QtDesktop::AddressOf(WindowProc proc) {
  return procedures_.AddressOf(std::move(proc));
}

intptr_t QtDesktop::CallWindowProc(WNDPROC proc, WindowHandle window, uint32_t message,
                                   uintptr_t wParam, intptr_t lParam) {
  return procedures_.Call(proc, window, message, wParam, lParam);
}

void QtDesktop::SetLayeredWindowAttributes(WindowHandle window, uint32_t colorKey, uint8_t alpha,
                                           uint32_t flags) {
  (void)colorKey;  // only the constant alpha is used
  QWidget* w = own::Window(window);
  if (!w || !(GetWindowLong(window, GWL_EXSTYLE) & WS_EX_LAYERED) || !(flags & LWA_ALPHA)) return;
  layered::SetAlpha(*w, alpha);
}

void QtDesktop::SetWindowPos(WindowHandle window, intptr_t insertAfter, int x, int y, int cx,
                             int cy, uint32_t flags) {
  QWidget* w = own::Window(window);
  if (!w) return;
  if (insertAfter == HWND_TOPMOST) stacking_.SetTopmost(*w);
  // Pixels, as the platform's call takes them.
  if (!(flags & SWP_NOMOVE)) w->move(x, y);
  if (!(flags & SWP_NOSIZE)) w->resize(cx, cy);
  if (flags & SWP_SHOWWINDOW) {
    w->show();
    w->raise();
    w->activateWindow();
  }
}

bool QtDesktop::RegisterHotKey(WindowHandle window, int id, uint32_t modifiers,
                               uint32_t virtualKey) {
  return hotKeys_.Register(window, id, modifiers, virtualKey);
}

bool QtDesktop::UnregisterHotKey(WindowHandle window, int id) {
  return hotKeys_.Unregister(window, id);
}

bool QtDesktop::OpenUrl(std::string_view url) {
  // The desktop's handler for the scheme (xdg-open's choice), with no shell in between.
  return QDesktopServices::openUrl(QUrl(ToQ(url), QUrl::StrictMode));
}

int16_t QtDesktop::GetKeyState(int virtualKey) {
  return hook_.KeyState(virtualKey);
}

namespace {

// A hook of the desktop's keyboard; the keyboard is the program's while one lives.
class QtHook : public Hook {
 public:
  explicit QtHook(std::function<void()> remove) : remove_(std::move(remove)) {}
  ~QtHook() override { remove_(); }

 private:
  std::function<void()> remove_;
};

}  // namespace

std::unique_ptr<Hook> QtDesktop::SetWindowsHookEx(int idHook, LowLevelKeyboardProc proc) {
  // Without X there is no desktop keyboard to filter: no hook, as the result says.
  if (idHook != WH_KEYBOARD_LL || !proc || !onX11_) return nullptr;
  const bool first = hook_.Empty();
  const KeyboardHook::Id id = hook_.Add(std::move(proc));
  // Every key reaches it once the lock's grabs hold (LockLife.h), which the cover's Show
  // takes right after the logic sets the hook.
  if (first) hook_.SeedKeyState();
  return std::make_unique<QtHook>([this, id] { hook_.Remove(id); });
}

}  // namespace varnok::platform

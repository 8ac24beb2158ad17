#include "platform/qt/GrabBreakKeys.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/qt/Trace.h"

namespace varnok::platform {

namespace {

constexpr char kRecordProperty[] = "_VARNOK_GRAB_BREAK_ACTIONS";
constexpr unsigned kMapParts = XkbKeyTypesMask | XkbKeySymsMask | XkbKeyActionsMask;

struct FreeKeymap {
  void operator()(XkbDescPtr keymap) const { XkbFreeKeyboard(keymap, 0, True); }
};
using Keymap = std::unique_ptr<XkbDescRec, FreeKeymap>;

// A request the server refuses (a keymap changed under us) must not end the program, as
// Xlib's default handler would; the next map event tries again.
int IgnoreError(Display*, XErrorEvent*) {
  return 0;
}

grabbreak::Action FromXkb(const XkbAction& action) {
  grabbreak::Action bytes;
  std::memcpy(bytes.data(), &action, bytes.size());
  return bytes;
}

// The actions of every key that has some (a key without any has none to break grabs with).
std::vector<grabbreak::Key> KeyActions(const XkbDescRec& keymap) {
  std::vector<grabbreak::Key> keys;
  XkbDescRec& xkb = const_cast<XkbDescRec&>(keymap);
  for (int keycode = xkb.min_key_code; keycode <= xkb.max_key_code; ++keycode) {
    if (!XkbKeyHasActions(&xkb, keycode)) continue;
    grabbreak::Key key{static_cast<uint8_t>(keycode), {}};
    const XkbAction* actions = XkbKeyActionsPtr(&xkb, keycode);
    for (int i = 0; i < XkbKeyNumActions(&xkb, keycode); ++i)
      key.actions.push_back(FromXkb(actions[i]));
    keys.push_back(std::move(key));
  }
  return keys;
}

// Writes the changed keys' actions into the server's keymap (every keyboard of the core one).
void Apply(Display* display, XkbDescRec& keymap, const std::vector<grabbreak::Key>& changed) {
  if (changed.empty()) return;
  int first = 255, last = 0;
  for (const grabbreak::Key& key : changed) {
    XkbAction* actions = XkbKeyActionsPtr(&keymap, key.keycode);
    for (size_t i = 0; i < key.actions.size(); ++i)
      std::memcpy(&actions[i], key.actions[i].data(), key.actions[i].size());
    first = std::min<int>(first, key.keycode);
    last = std::max<int>(last, key.keycode);
  }
  XkbMapChangesRec changes{};
  changes.changed = XkbKeyActionsMask;
  changes.first_key_act = static_cast<KeyCode>(first);
  changes.num_key_acts = static_cast<unsigned char>(last - first + 1);
  XkbChangeMap(display, &keymap, &changes);
}

}  // namespace

GrabBreakKeys::GrabBreakKeys() = default;

GrabBreakKeys::~GrabBreakKeys() {
  Release();
  if (display_) XCloseDisplay(display_);
}

bool GrabBreakKeys::Connect() {
  if (display_) return true;
  int error = 0, major = XkbMajorVersion, minor = XkbMinorVersion, reason = 0;
  Display* display = XkbOpenDisplay(nullptr, &xkbEvent_, &error, &major, &minor, &reason);
  if (!display) return false;
  XSetErrorHandler(IgnoreError);
  display_ = display;
  notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { OnEvents(); });
  return true;
}

void GrabBreakKeys::Prepare() {
  QTimer::singleShot(0, qApp, [this] { Connect(); });
}

void GrabBreakKeys::Hold() {
  if (held_ || !Connect()) return;
  held_ = true;
  // An instance that died while locked left its record: what it took is still away.
  const Atom property = XInternAtom(display_, kRecordProperty, False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, DefaultRootWindow(display_), property, 0, 4096, False,
                         XA_INTEGER, &type, &format, &count, &after, &data) == Success &&
      data) {
    if (format == 8)
      record_ =
          grabbreak::Parse(std::string(reinterpret_cast<char*>(data), count)).value_or(record_);
    XFree(data);
  }
  // Every change of the keymap, on any keyboard of the core one, and a new keyboard's.
  constexpr unsigned kEvents = XkbMapNotifyMask | XkbNewKeyboardNotifyMask;
  XkbSelectEvents(display_, XkbUseCoreKbd, kEvents, kEvents);
  Scrub();
  OnEvents();
  if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance())
    awake_ = QObject::connect(loop, &QAbstractEventDispatcher::awake, [this] { OnEvents(); });
}

void GrabBreakKeys::Scrub() {
  Keymap keymap(XkbGetMap(display_, kMapParts, XkbUseCoreKbd));
  if (!keymap) return;
  const std::vector<grabbreak::Key> keys = KeyActions(*keymap);
  grabbreak::Record merged = grabbreak::Merge(record_, keys);
  if (merged != record_) {
    // Kept on the server before the keymap changes: a crash in between loses nothing.
    record_ = std::move(merged);
    const std::string bytes = grabbreak::Serialize(record_);
    XChangeProperty(display_, DefaultRootWindow(display_),
                    XInternAtom(display_, kRecordProperty, False), XA_INTEGER, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(bytes.data()),
                    static_cast<int>(bytes.size()));
  }
  const std::vector<grabbreak::Key> scrubbed = grabbreak::Scrubbed(keys);
  Apply(display_, *keymap, scrubbed);
  // The server has taken them away before the grabs are asked for on Qt's connection.
  XSync(display_, False);
  if (!scrubbed.empty()) trace::Line("grab-breaking keys off %zu", record_.size());
}

void GrabBreakKeys::Release() {
  if (!held_) return;
  held_ = false;
  QObject::disconnect(awake_);
  XkbSelectEvents(display_, XkbUseCoreKbd, XkbAllEventsMask, 0);
  if (Keymap keymap{XkbGetMap(display_, kMapParts, XkbUseCoreKbd)})
    Apply(display_, *keymap, grabbreak::Restored(record_, KeyActions(*keymap)));
  XDeleteProperty(display_, DefaultRootWindow(display_),
                  XInternAtom(display_, kRecordProperty, False));
  XSync(display_, False);
  if (!record_.empty()) trace::Line("grab-breaking keys on %zu", record_.size());
  record_.clear();
  // Events that came meanwhile are of no use any more.
  while (XPending(display_)) {
    XEvent event;
    XNextEvent(display_, &event);
  }
}

void GrabBreakKeys::OnEvents() {
  // A scrub's round trip may read the next change's event off the socket: the queue is
  // looked at again after each one, until a look finds nothing new.
  for (;;) {
    bool changed = false;
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == xkbEvent_) changed = true;
    }
    if (!changed || !held_) return;
    Scrub();
  }
}

}  // namespace varnok::platform

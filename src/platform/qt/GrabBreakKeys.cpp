#include "platform/qt/GrabBreakKeys.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/qt/Trace.h"

namespace varnok::platform {

namespace {

constexpr char kRecordProperty[] = "_VARNOK_GRAB_BREAK_ACTIONS";
constexpr unsigned kMapParts = XkbKeyTypesMask | XkbKeySymsMask | XkbKeyActionsMask;
// A keyboard's keymap changed or replaced: for each keyboard, as it is scrubbed.
constexpr unsigned kMapEvents = XkbMapNotifyMask | XkbNewKeyboardNotifyMask;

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

// Writes the changed keys' actions into the server's keymap, of the keyboard it was read from.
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

size_t Slots(const grabbreak::Records& records) {
  size_t total = 0;
  for (const auto& [device, record] : records) total += record.size();
  return total;
}

// Keyboards added (or enabled) are told on the root, to every client that asks.
void SelectHierarchy(Display* display, bool on) {
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  if (on) XISetMask(bits, XI_HierarchyChanged);
  XIEventMask mask{XIAllDevices, sizeof bits, bits};
  XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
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
  int event = 0, xiMajor = 2, xiMinor = 0;
  if (!XQueryExtension(display_, "XInputExtension", &xiOpcode_, &event, &error) ||
      XIQueryVersion(display_, &xiMajor, &xiMinor) != Success)
    xiOpcode_ = 0;
  notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { OnEvents(); });
  return true;
}

void GrabBreakKeys::Prepare() {
  QTimer::singleShot(0, qApp, [this] { Connect(); });
}

std::vector<unsigned> GrabBreakKeys::Keyboards() {
  if (!xiOpcode_) return {XkbUseCoreKbd};
  std::vector<unsigned> keyboards;
  int count = 0;
  XIDeviceInfo* devices = XIQueryDevice(display_, XIAllDevices, &count);
  // Any device with keys, a floating one too: the server acts on each one's own keymap.
  for (int i = 0; i < count; ++i)
    if (std::any_of(devices[i].classes, devices[i].classes + devices[i].num_classes,
                    [](const XIAnyClassInfo* c) { return c->type == XIKeyClass; }))
      keyboards.push_back(static_cast<unsigned>(devices[i].deviceid));
  if (devices) XIFreeDeviceInfo(devices);
  return keyboards;
}

void GrabBreakKeys::Hold() {
  if (held_ || !Connect()) return;
  held_ = true;
  // An instance that died while locked left its records: what it took is still away.
  const Atom property = XInternAtom(display_, kRecordProperty, False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, DefaultRootWindow(display_), property, 0, 4096, False,
                         XA_INTEGER, &type, &format, &count, &after, &data) == Success &&
      data) {
    if (format == 8)
      records_ =
          grabbreak::Parse(std::string(reinterpret_cast<char*>(data), count)).value_or(records_);
    XFree(data);
  }
  if (xiOpcode_) SelectHierarchy(display_, true);
  Scrub();
  OnEvents();
  if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance())
    awake_ = QObject::connect(loop, &QAbstractEventDispatcher::awake, [this] { OnEvents(); });
}

void GrabBreakKeys::Scrub() {
  struct Scrubbing {
    Keymap keymap;
    std::vector<grabbreak::Key> keys;
  };
  std::vector<Scrubbing> scrubbing;
  grabbreak::Records merged;
  // A keyboard gone takes its keymap, and what it would have got back, with it.
  for (const unsigned device : Keyboards()) {
    // Selected before the keymap is read: a change after the read is told.
    XkbSelectEvents(display_, device, kMapEvents, kMapEvents);
    Keymap keymap(XkbGetMap(display_, kMapParts, device));
    if (!keymap) continue;
    const std::vector<grabbreak::Key> keys = KeyActions(*keymap);
    const auto kept = records_.find(static_cast<uint16_t>(device));
    grabbreak::Record record =
        grabbreak::Merge(kept == records_.end() ? grabbreak::Record{} : kept->second, keys);
    if (!record.empty()) merged[static_cast<uint16_t>(device)] = std::move(record);
    std::vector<grabbreak::Key> scrubbed = grabbreak::Scrubbed(keys);
    if (!scrubbed.empty()) scrubbing.push_back({std::move(keymap), std::move(scrubbed)});
  }
  if (merged != records_) {
    // Kept on the server before the keymaps change: a crash in between loses nothing.
    records_ = std::move(merged);
    const std::string bytes = grabbreak::Serialize(records_);
    XChangeProperty(display_, DefaultRootWindow(display_),
                    XInternAtom(display_, kRecordProperty, False), XA_INTEGER, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(bytes.data()),
                    static_cast<int>(bytes.size()));
  }
  for (Scrubbing& s : scrubbing) Apply(display_, *s.keymap, s.keys);
  // The server has taken them away before the grabs are asked for on Qt's connection.
  XSync(display_, False);
  if (!scrubbing.empty()) trace::Line("grab-breaking keys off %zu", Slots(records_));
}

void GrabBreakKeys::Release() {
  if (!held_) return;
  held_ = false;
  QObject::disconnect(awake_);
  if (xiOpcode_) SelectHierarchy(display_, false);
  for (const unsigned device : Keyboards()) XkbSelectEvents(display_, device, XkbAllEventsMask, 0);
  for (const auto& [device, record] : records_)
    if (Keymap keymap{XkbGetMap(display_, kMapParts, device)})
      Apply(display_, *keymap, grabbreak::Restored(record, KeyActions(*keymap)));
  XDeleteProperty(display_, DefaultRootWindow(display_),
                  XInternAtom(display_, kRecordProperty, False));
  XSync(display_, False);
  if (!records_.empty()) trace::Line("grab-breaking keys on %zu", Slots(records_));
  records_.clear();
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
      if (event.type == xkbEvent_ ||
          (event.type == GenericEvent && event.xcookie.extension == xiOpcode_))
        changed = true;
    }
    if (!changed || !held_) return;
    Scrub();
  }
}

}  // namespace varnok::platform

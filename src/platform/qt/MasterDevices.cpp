#include "platform/qt/MasterDevices.h"

#include <xcb/xinput.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "platform/qt/Trace.h"
#include "platform/qt/X11.h"

namespace varnok::platform {

namespace {

struct Device {
  uint16_t id;
  uint16_t type;
  uint16_t attachment;  // a slave's master; a master's paired master
  bool xtest;
};

bool IsMaster(uint16_t type) {
  return type == XCB_INPUT_DEVICE_TYPE_MASTER_POINTER ||
         type == XCB_INPUT_DEVICE_TYPE_MASTER_KEYBOARD;
}

std::vector<Device> QueryDevices(xcb_connection_t* c) {
  std::vector<Device> devices;
  x11::Reply<xcb_input_xi_query_device_reply_t> reply(xcb_input_xi_query_device_reply(
      c, xcb_input_xi_query_device(c, XCB_INPUT_DEVICE_ALL), nullptr));
  if (!reply) return devices;
  for (auto it = xcb_input_xi_query_device_infos_iterator(reply.get()); it.rem;
       xcb_input_xi_device_info_next(&it)) {
    const std::string_view name(xcb_input_xi_device_info_name(it.data), it.data->name_len);
    // The server names them so, one keyboard and one pointer for each master.
    const bool xtest = name.ends_with(" XTEST keyboard") || name.ends_with(" XTEST pointer");
    devices.push_back({it.data->deviceid, it.data->type, it.data->attachment, xtest});
  }
  return devices;
}

const Device* Find(const std::vector<Device>& devices, uint16_t id) {
  auto it =
      std::find_if(devices.begin(), devices.end(), [id](const Device& d) { return d.id == id; });
  return it == devices.end() ? nullptr : &*it;
}

// The core pointer is the server's first master (its paired keyboard the core keyboard).
std::optional<Device> CorePointer(const std::vector<Device>& devices) {
  std::optional<Device> core;
  for (const Device& d : devices)
    if (d.type == XCB_INPUT_DEVICE_TYPE_MASTER_POINTER && (!core || d.id < core->id)) core = d;
  return core;
}

// Checked, so that a refusal is the answer here and never an error in Qt's event stream.
bool Attach(xcb_connection_t* c, uint16_t slave, uint16_t master) {
  xcb_input_attach_slave_t change{XCB_INPUT_HIERARCHY_CHANGE_TYPE_ATTACH_SLAVE,
                                  sizeof(xcb_input_attach_slave_t) / 4, slave, master};
  x11::Reply<xcb_generic_error_t> error(xcb_request_check(
      c, xcb_input_xi_change_hierarchy_checked(
             c, 1, reinterpret_cast<const xcb_input_hierarchy_change_t*>(&change))));
  return !error;
}

// The XI2 mask selected on `window` for every device, as words; empty when none.
std::vector<uint32_t> SelectedForAll(xcb_connection_t* c, xcb_window_t window) {
  x11::Reply<xcb_input_xi_get_selected_events_reply_t> reply(xcb_input_xi_get_selected_events_reply(
      c, xcb_input_xi_get_selected_events(c, window), nullptr));
  if (!reply) return {};
  for (auto it = xcb_input_xi_get_selected_events_masks_iterator(reply.get()); it.rem;
       xcb_input_event_mask_next(&it)) {
    if (it.data->deviceid != XCB_INPUT_DEVICE_ALL) continue;
    const uint32_t* words = xcb_input_event_mask_mask(it.data);
    return {words, words + it.data->mask_len};
  }
  return {};
}

void SelectForAll(xcb_connection_t* c, xcb_window_t window, const std::vector<uint32_t>& mask) {
  std::vector<uint32_t> request(1 + mask.size());
  const xcb_input_event_mask_t head{XCB_INPUT_DEVICE_ALL, static_cast<uint16_t>(mask.size())};
  static_assert(sizeof head == sizeof(uint32_t));
  std::copy_n(reinterpret_cast<const uint32_t*>(&head), 1, request.begin());
  std::copy(mask.begin(), mask.end(), request.begin() + 1);
  xcb_input_xi_select_events(c, window, 1,
                             reinterpret_cast<const xcb_input_event_mask_t*>(request.data()));
}

}  // namespace

void MasterDevices::Start() {
  xcb_connection_t* c = x11::Connection();
  if (active_ || !c) return;
  const xcb_query_extension_reply_t* input = xcb_get_extension_data(c, &xcb_input_id);
  if (!input || !input->present) return;
  active_ = true;
  opcode_ = input->major_opcode;
  moved_.clear();
  refused_.clear();
  // Qt has its own selection there (for every device, as the hierarchy's must be): kept.
  rootMask_ = SelectedForAll(c, x11::Root());
  std::vector<uint32_t> mask = rootMask_;
  if (mask.empty()) mask.push_back(0);
  mask[0] |= XCB_INPUT_XI_EVENT_MASK_HIERARCHY;
  SelectForAll(c, x11::Root(), mask);
  AttachToCore();
  xcb_flush(c);
}

void MasterDevices::Stop() {
  if (!active_) return;
  active_ = false;
  xcb_connection_t* c = x11::Connection();
  if (!c) return;
  SelectForAll(c, x11::Root(), rootMask_);
  // Each device moved goes back to the master it was on, where both are still there and the
  // device was not moved elsewhere since.
  const std::vector<Device> devices = QueryDevices(c);
  const std::optional<Device> core = CorePointer(devices);
  for (const Moved& m : moved_) {
    const Device* slave = Find(devices, m.slave);
    const Device* master = Find(devices, m.master);
    if (!core || !slave || !master || !IsMaster(master->type)) continue;
    if (slave->attachment != core->id && slave->attachment != core->attachment) continue;
    if (Attach(c, m.slave, m.master))
      trace::Line("input device %u back on master %u", m.slave, m.master);
  }
  moved_.clear();
  xcb_flush(c);
}

void MasterDevices::OnEvent(const xcb_generic_event_t& event) {
  if (!active_ || (event.response_type & ~0x80) != XCB_GE_GENERIC) return;
  const auto& ge = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
  if (ge.extension != opcode_ || ge.event_type != XCB_INPUT_HIERARCHY) return;
  // A refused request is told with no change at all: nothing to do, and nothing to loop on.
  if (reinterpret_cast<const xcb_input_hierarchy_event_t&>(event).flags == 0) return;
  AttachToCore();
  xcb_flush(x11::Connection());
}

void MasterDevices::AttachToCore() {
  xcb_connection_t* c = x11::Connection();
  const std::vector<Device> devices = QueryDevices(c);
  const std::optional<Device> core = CorePointer(devices);
  if (!core) return;
  for (const Device& d : devices) {
    uint16_t to = 0;
    if (d.type == XCB_INPUT_DEVICE_TYPE_SLAVE_POINTER)
      to = core->id;
    else if (d.type == XCB_INPUT_DEVICE_TYPE_SLAVE_KEYBOARD)
      to = core->attachment;
    if (to == 0 || d.attachment == to || d.xtest || refused_.contains(d.id)) continue;
    if (!Attach(c, d.id, to)) {
      refused_.insert(d.id);
      trace::Line("input device %u on master %u cannot be moved", d.id, d.attachment);
      continue;
    }
    trace::Line("input device %u moved from master %u to the core master %u", d.id, d.attachment,
                to);
    // The first master it was taken from while locked is the one it goes back to.
    if (std::none_of(moved_.begin(), moved_.end(), [&](const Moved& m) { return m.slave == d.id; }))
      moved_.push_back({d.id, d.attachment});
  }
}

}  // namespace varnok::platform

// client-filler: another client that takes every client slot the X server has left, so that a
// test can see what the lock does when the server takes no new client. It keeps one of its
// connections for its commands, one a line on standard input, one answer a line:
//   (at the start)  "full N": N connections made, the next one was refused
//   saver           turns the screen saver on ("saver")
//   kill-cover PID  ends the X client of PID's lock cover, the window that carries
//                   _VARNOK_LOCK_COVER = PID ("killed ID", or "none")
//   free            closes every connection but the one for commands ("freed")
#include <xcb/composite.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Free {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, Free>;

std::vector<xcb_window_t> Children(xcb_connection_t* c, xcb_window_t parent) {
  Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr));
  if (!tree) return {};
  const xcb_window_t* ids = xcb_query_tree_children(tree.get());
  return {ids, ids + xcb_query_tree_children_length(tree.get())};
}

// The window anywhere in the tree or in the Composite overlay window (where the lock puts its
// cover) whose cover mark is `pid`.
xcb_window_t FindCover(xcb_connection_t* c, xcb_window_t root, uint32_t pid) {
  const char name[] = "_VARNOK_LOCK_COVER";
  Reply<xcb_intern_atom_reply_t> atom(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr));
  if (!atom || atom->atom == XCB_NONE) return XCB_NONE;
  std::vector<xcb_window_t> windows = Children(c, root);
  // The tree from the root leaves the overlay window out; asked for, it stays as it is (the
  // lock holds it already).
  Reply<xcb_composite_get_overlay_window_reply_t> overlay(xcb_composite_get_overlay_window_reply(
      c, xcb_composite_get_overlay_window(c, root), nullptr));
  if (overlay) windows.push_back(overlay->overlay_win);
  for (size_t i = 0; i < windows.size(); ++i)
    for (xcb_window_t child : Children(c, windows[i])) windows.push_back(child);
  for (xcb_window_t w : windows) {
    Reply<xcb_get_property_reply_t> mark(xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, atom->atom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (mark && xcb_get_property_value_length(mark.get()) == 4 &&
        *static_cast<const uint32_t*>(xcb_get_property_value(mark.get())) == pid)
      return w;
  }
  return XCB_NONE;
}

}  // namespace

int main() {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 1;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  std::vector<xcb_connection_t*> filling;
  for (;;) {
    xcb_connection_t* more = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(more)) {
      xcb_disconnect(more);
      break;
    }
    filling.push_back(more);
  }
  std::printf("full %zu\n", filling.size());
  std::fflush(stdout);
  for (std::string line; std::getline(std::cin, line);) {
    std::string reply;
    if (line == "saver") {
      xcb_force_screen_saver(c, XCB_SCREEN_SAVER_ACTIVE);
      xcb_flush(c);
      reply = "saver";
    } else if (line.rfind("kill-cover ", 0) == 0) {
      const auto pid = static_cast<uint32_t>(std::strtoul(line.c_str() + 11, nullptr, 10));
      const xcb_window_t cover = FindCover(c, root, pid);
      if (cover != XCB_NONE) {
        xcb_kill_client(c, cover);
        // Answered once the server has done it.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
      }
      reply = cover != XCB_NONE ? "killed " + std::to_string(cover) : "none";
    } else if (line == "free") {
      for (xcb_connection_t* f : filling) xcb_disconnect(f);
      filling.clear();
      reply = "freed";
    } else {
      reply = "unknown command: " + line;
    }
    std::printf("%s\n", reply.c_str());
    std::fflush(stdout);
  }
  xcb_disconnect(c);
}

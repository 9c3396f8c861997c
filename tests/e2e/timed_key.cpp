// Presses and releases the space bar through XTest, as a user would on the
// focused button, and prints how many milliseconds passed from the press
// until the X server mapped a new top-level window (a message box, say).
// Timed here rather than from a script, so that neither the start of a
// program nor a polling interval lands in the figure. Exits 1 when no window
// came within SECONDS (default 300).
//   timed_key [SECONDS]
#include <poll.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
struct Disconnect {
  void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

constexpr xcb_keysym_t kSpace = 0x20;

// The keycode that types `keysym` unshifted, 0 when the keyboard has none.
xcb_keycode_t KeycodeOf(xcb_connection_t* c, xcb_keysym_t keysym) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
  std::unique_ptr<xcb_get_keyboard_mapping_reply_t, FreeDeleter> map(xcb_get_keyboard_mapping_reply(
      c, xcb_get_keyboard_mapping(c, setup->min_keycode, count), nullptr));
  if (!map) return 0;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
  for (int i = 0; i < count; ++i) {
    if (syms[i * map->keysyms_per_keycode] == keysym) {
      return static_cast<xcb_keycode_t>(setup->min_keycode + i);
    }
  }
  return 0;
}

// Waits for the first top-level window mapped from now on; false at the deadline.
bool AwaitMappedWindow(xcb_connection_t* c, xcb_window_t root, Clock::time_point deadline) {
  pollfd pfd{.fd = xcb_get_file_descriptor(c), .events = POLLIN, .revents = 0};
  for (;;) {
    while (std::unique_ptr<xcb_generic_event_t, FreeDeleter> event{xcb_poll_for_event(c)}) {
      if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY) continue;
      const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
      if (map->event == root && map->override_redirect == 0) return true;
    }
    if (xcb_connection_has_error(c) != 0) return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    poll(&pfd, 1, static_cast<int>(left.count()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 300;
  std::unique_ptr<xcb_connection_t, Disconnect> c(xcb_connect(nullptr, nullptr));
  if (xcb_connection_has_error(c.get()) != 0) {
    std::fprintf(stderr, "timed_key: cannot open the display\n");
    return 2;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c.get())).data->root;
  const xcb_keycode_t space = KeycodeOf(c.get(), kSpace);
  if (space == 0) {
    std::fprintf(stderr, "timed_key: the keyboard has no space bar\n");
    return 2;
  }
  const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c.get(), root, XCB_CW_EVENT_MASK, &mask);
  // A round trip, so that the window watch is in place before the press.
  std::free(xcb_get_input_focus_reply(c.get(), xcb_get_input_focus(c.get()), nullptr));

  const Clock::time_point pressed = Clock::now();
  xcb_test_fake_input(c.get(), XCB_KEY_PRESS, space, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_test_fake_input(c.get(), XCB_KEY_RELEASE, space, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_flush(c.get());
  if (!AwaitMappedWindow(c.get(), root, pressed + std::chrono::seconds(seconds))) {
    std::fprintf(stderr, "timed_key: no window was mapped\n");
    return 1;
  }
  const auto elapsed = std::chrono::duration<double, std::milli>(Clock::now() - pressed);
  std::printf("%.0f\n", elapsed.count());
  return 0;
}

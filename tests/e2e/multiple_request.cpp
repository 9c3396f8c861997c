// Asks the CLIPBOARD owner for MULTIPLE with N (UTF8_STRING, property) pairs
// and checks the answer: the pair list comes back whole and each property
// holds the text or the start of an INCR transfer. Prints how long the owner
// took, so a figure can be read off; exits 0 when the answer is right.
// With "hold" it then stays connected and never takes a chunk: a reader that
// stalls its INCR transfers until it is killed. With "vanish" it asks for
// UTF8_STRING alone and destroys its window in the same breath, so the owner
// learns of it only from the errors of its replies. With "unnamed" every
// pair has None for its property: each must come back refused, and then it
// holds on as "hold" does. With "read BYTES" it takes every pair whole, the
// way a greedy reader would: it starts all INCR transfers at once and takes
// each chunk as it comes, and checks that each pair brought BYTES bytes.
//   multiple_request PAIRS [hold | vanish | unnamed | read BYTES]
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbPtr = std::unique_ptr<T, FreeDeleter>;

// Closed on every return, so a failure under LeakSanitizer reports the
// failure alone.
struct Disconnect {
  void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

std::vector<xcb_atom_t> InternAll(xcb_connection_t* c, const std::vector<std::string>& names) {
  std::vector<xcb_intern_atom_cookie_t> cookies;
  cookies.reserve(names.size());
  for (const std::string& name : names) {
    cookies.push_back(xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str()));
  }
  std::vector<xcb_atom_t> atoms;
  atoms.reserve(names.size());
  for (const auto& cookie : cookies) {
    XcbPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
    atoms.push_back(reply ? reply->atom : XCB_NONE);
  }
  return atoms;
}

XcbPtr<xcb_get_property_reply_t> Property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t p,
                                          std::uint32_t longs) {
  return XcbPtr<xcb_get_property_reply_t>(xcb_get_property_reply(
      c, xcb_get_property(c, 0, w, p, XCB_GET_PROPERTY_TYPE_ANY, 0, longs), nullptr));
}

int Fail(const char* why) {
  std::fprintf(stderr, "multiple_request: %s\n", why);
  return 1;
}

// Takes every pair's text: deletes each INCR start at once, then takes (and
// deletes) each chunk as it is announced, until every pair has had its empty
// last chunk. True when each pair brought `bytes` bytes.
bool ReadAllPairs(xcb_connection_t* c, xcb_window_t window, const std::vector<xcb_atom_t>& pairs,
                  xcb_atom_t incr, std::size_t bytes) {
  std::vector<std::size_t> received(pairs.size(), 0);
  std::vector<bool> open(pairs.size(), false);
  std::size_t left = 0;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const auto value = Property(c, window, pairs[i], 1u << 28);
    if (!value) return false;
    if (value->type == incr) {
      open[i] = true;
      ++left;
    } else {
      received[i] = static_cast<std::size_t>(xcb_get_property_value_length(value.get()));
    }
  }
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (open[i]) xcb_delete_property(c, window, pairs[i]);
  }
  xcb_flush(c);
  // Gives the owner time to answer every start before a chunk is taken: an
  // owner that writes a chunk for each at once shows in the X server's size.
  usleep(500'000);
  while (left > 0) {
    XcbPtr<xcb_generic_event_t> event{xcb_wait_for_event(c)};
    if (!event) return false;
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) continue;
    const auto& notify = *reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
    if (notify.state != XCB_PROPERTY_NEW_VALUE) continue;
    std::size_t i = 0;
    while (i < pairs.size() && pairs[i] != notify.atom) ++i;
    if (i == pairs.size() || !open[i]) continue;
    XcbPtr<xcb_get_property_reply_t> chunk(xcb_get_property_reply(
        c, xcb_get_property(c, 1, window, notify.atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 28),
        nullptr));
    if (!chunk) return false;
    // The notices of the INCR starts themselves come first; and a notice may
    // find its chunk already taken. Only a text-typed property counts.
    if (chunk->type == XCB_NONE || chunk->type == incr) continue;
    const auto length = static_cast<std::size_t>(xcb_get_property_value_length(chunk.get()));
    received[i] += length;
    if (length == 0) {
      open[i] = false;
      --left;
    }
  }
  for (const std::size_t got : received) {
    if (got != bytes) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool hold = argc == 3 && std::strcmp(argv[2], "hold") == 0;
  const bool vanish = argc == 3 && std::strcmp(argv[2], "vanish") == 0;
  const bool unnamed = argc == 3 && std::strcmp(argv[2], "unnamed") == 0;
  const bool read = argc == 4 && std::strcmp(argv[2], "read") == 0;
  if (argc != 2 && !hold && !vanish && !unnamed && !read) {
    return Fail("usage: multiple_request PAIRS [hold | vanish | unnamed | read BYTES]");
  }
  const auto pairs = static_cast<std::size_t>(std::strtoul(argv[1], nullptr, 10));
  const std::unique_ptr<xcb_connection_t, Disconnect> connection(xcb_connect(nullptr, nullptr));
  xcb_connection_t* c = connection.get();
  if (xcb_connection_has_error(c)) return Fail("no display");

  std::vector<std::string> names = {"CLIPBOARD", "MULTIPLE",        "ATOM_PAIR", "UTF8_STRING",
                                    "INCR",      "_MULTIPLE_PAIRS", "_VANISHED"};
  for (std::size_t i = 0; i < pairs; ++i) names.push_back("_MULTIPLE_" + std::to_string(i));
  const std::vector<xcb_atom_t> atoms = InternAll(c, names);
  const xcb_atom_t clipboard = atoms[0], multiple = atoms[1], atomPair = atoms[2], utf8 = atoms[3],
                   incr = atoms[4], pairsProperty = atoms[5], vanishedProperty = atoms[6];
  constexpr std::size_t kFirstPair = 7;

  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t window = xcb_generate_id(c);
  // A reader of INCR transfers watches its properties from the start.
  const std::uint32_t mask = read ? XCB_EVENT_MASK_PROPERTY_CHANGE : 0;
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
  // The next requestor's window may get this one's id once it is gone, and
  // with it a late answer to this request: into a property of its own, which
  // no other mode uses.
  if (vanish) {
    xcb_convert_selection(c, window, clipboard, utf8, vanishedProperty, XCB_CURRENT_TIME);
    xcb_destroy_window(c, window);
    xcb_flush(c);
    return 0;
  }
  std::vector<xcb_atom_t> list;
  for (std::size_t i = 0; i < pairs; ++i) {
    list.push_back(utf8);
    list.push_back(unnamed ? xcb_atom_t{XCB_NONE} : atoms[kFirstPair + i]);
  }
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, pairsProperty, atomPair, 32,
                      static_cast<std::uint32_t>(list.size()), list.data());

  const auto start = std::chrono::steady_clock::now();
  xcb_convert_selection(c, window, clipboard, multiple, pairsProperty, XCB_CURRENT_TIME);
  xcb_flush(c);
  bool answered = false;
  while (XcbPtr<xcb_generic_event_t> event{xcb_wait_for_event(c)}) {
    if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY) continue;
    const auto& notify = *reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
    if (notify.target != multiple) continue;  // a late answer to a vanished reader
    answered = notify.property == pairsProperty;
    break;
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
  if (!answered) return Fail("MULTIPLE was refused");
  std::printf("MULTIPLE of %zu pairs answered in %lld ms\n", pairs, static_cast<long long>(ms));
  std::fflush(stdout);

  const auto answer = Property(c, window, pairsProperty, static_cast<std::uint32_t>(list.size()));
  if (!answer || xcb_get_property_value_length(answer.get()) !=
                     static_cast<int>(list.size() * sizeof(xcb_atom_t))) {
    return Fail("the pair list did not come back whole");
  }
  const auto* back = static_cast<const xcb_atom_t*>(xcb_get_property_value(answer.get()));
  if (unnamed) {
    for (std::size_t i = 0; i < list.size(); i += 2) {
      if (back[i] != XCB_NONE) return Fail("a pair without a property was served");
    }
  } else if (std::memcmp(back, list.data(), list.size() * sizeof(xcb_atom_t)) != 0) {
    return Fail("a pair was refused");
  }
  for (const std::size_t i : {std::size_t{0}, pairs / 2, pairs - 1}) {
    if (unnamed) break;
    const auto value = Property(c, window, atoms[kFirstPair + i], 1);
    if (!value || (value->type != utf8 && value->type != incr)) {
      return Fail("a pair's property holds neither the text nor INCR");
    }
  }
  if (read) {
    const std::vector<xcb_atom_t> properties(
        atoms.begin() + static_cast<std::ptrdiff_t>(kFirstPair), atoms.end());
    const auto bytes = static_cast<std::size_t>(std::strtoull(argv[3], nullptr, 10));
    if (!ReadAllPairs(c, window, properties, incr, bytes)) {
      return Fail("a pair did not bring the whole text");
    }
    const auto total = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();
    std::printf("all %zu pairs read whole in %lld ms\n", pairs, static_cast<long long>(total));
  }
  if (hold || unnamed) {
    std::puts("holding");
    std::fflush(stdout);
    for (;;) pause();
  }
  return 0;
}

// Prints the window that owns CLIPBOARD on $DISPLAY, in decimal, 0 when
// nobody does. Asks the server alone, never the owner, so it counts as no
// request of xclip's -loops and works while the owner is busy.
//   clipboard_owner
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
struct Disconnect {
  void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

}  // namespace

int main() {
  const std::unique_ptr<xcb_connection_t, Disconnect> connection(xcb_connect(nullptr, nullptr));
  xcb_connection_t* c = connection.get();
  if (xcb_connection_has_error(c)) {
    std::fputs("clipboard_owner: no display\n", stderr);
    return 1;
  }
  constexpr char kName[] = "CLIPBOARD";
  const std::unique_ptr<xcb_intern_atom_reply_t, FreeDeleter> atom(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kName - 1, kName), nullptr));
  if (!atom) return 1;
  const std::unique_ptr<xcb_get_selection_owner_reply_t, FreeDeleter> owner(
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr));
  if (!owner) return 1;
  std::printf("%u\n", owner->owner);
  return 0;
}

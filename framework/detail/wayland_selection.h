#pragma once

// The list as this process's own Wayland selection, for a compositor that
// lets no other program keep it (no data-control: GNOME's mutter, weston).
// A wl_data_source of ours on Qt's own connection and seat, set with the
// serial of the input event that asked for the list, and served from a
// thread of our own on an event queue of our own: each reader's pipe is
// written without blocking, straight from the sealed list, so that a slow
// paste holds up neither the dialog nor another paste.

#include <cstddef>
#include <memory>
#include <string>

namespace tamberlo::os {
class SealedList;
}

namespace tamberlo::framework::detail {

class WaylandSelection {
 public:
  // Sets up on Qt's Wayland connection (Qt's wl_display and seat, our own
  // queue and data device). nullptr, with the reason in `why`, where Qt
  // runs on another platform or the compositor offers no seat or data
  // device manager.
  //   std::string why;
  //   auto own = WaylandSelection::Open(why);  // nullptr on xcb: "not on Wayland"
  static std::unique_ptr<WaylandSelection> Open(std::string& why);

  // Stops offering and ends the serving thread. Pastes still under way are
  // finished by a child process of their own, since a Wayland reader sees
  // only the end of its pipe and would take a part for the whole, and a
  // reader that never reads must not keep us from exiting.
  ~WaylandSelection();
  WaylandSelection(const WaylandSelection&) = delete;
  WaylandSelection& operator=(const WaylandSelection&) = delete;

  // Offers `list` as the seat's clipboard selection, as of the last input
  // event Qt has seen (the user's press of Create List), as every type
  // tamberlo-clipboard offers. True once the compositor has taken it and
  // not handed it on; the previous list of ours is then no longer offered.
  //   own->Offer(std::make_shared<const os::SealedList>(...))  ->  true; wl-paste gives it
  bool Offer(std::shared_ptr<const os::SealedList> list);

  // Whether the last list offered is still the selection.
  bool Offering() const;

  // The size of the list that Withdraw would free: the one offered, unless
  // a reader is part-way through it (it then stays in memory until that
  // reader has all of it); 0 when none is offered.
  std::size_t ListBytes() const;

  // Stops offering the list. Readers part-way through it get it whole, and
  // its memory goes with the last of them.
  void Withdraw();

  struct State;  // the thread, the compositor's objects and the lists served

 private:
  explicit WaylandSelection(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace tamberlo::framework::detail

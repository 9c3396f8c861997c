#include "framework/detail/wayland_selection.h"

#include <fcntl.h>
#include <poll.h>
#include <qpa/qplatformnativeinterface.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <wayland-client.h>

#include <QByteArray>
#include <QGuiApplication>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <span>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "os/file_descriptor.h"
#include "os/list_pages.h"
#include "os/pipe_transfers.h"

namespace tamberlo::framework::detail {

namespace {

// Version 3 is what Qt binds; version 2 brought wl_data_device.release.
constexpr std::uint32_t kDataDeviceManagerVersion = 3;
// The compositor answers a selection in a round trip; this is only the
// bound for one that has stopped answering.
constexpr auto kAnswerDeadline = std::chrono::seconds(5);

// One list as offered: its pages, the pastes of it under way, and its
// source while it is the selection.
struct Served {
  explicit Served(std::shared_ptr<const os::SealedList> pages)
      : list(std::move(pages)), transfers(list->Text()) {}
  std::shared_ptr<const os::SealedList> list;
  os::PipeTransfers transfers;
  wl_data_source* source = nullptr;
  bool cancelled = false;  // another program's copy took the selection
};

void* NativeResource(const char* name) {
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  return native == nullptr ? nullptr : native->nativeResourceForIntegration(QByteArray(name));
}

}  // namespace

struct WaylandSelection::State {
  // Set up on the calling thread, before the serving thread starts.
  wl_display* display = nullptr;  // Qt's
  wl_event_queue* queue = nullptr;
  wl_display* displayOnQueue = nullptr;  // a wrapper: what it makes is on our queue
  wl_registry* registry = nullptr;
  wl_data_device_manager* manager = nullptr;
  std::uint32_t managerVersion = 0;
  bool seatOffered = false;
  wl_data_device* device = nullptr;
  os::FileDescriptor wake;  // an eventfd: a request from the dialog is waiting

  // The serving thread's own.
  std::vector<std::unique_ptr<Served>> served;  // the last is the one offered, if any
  std::vector<wl_data_offer*> offers;           // others' selections, never read
  wl_data_offer* dragOffer = nullptr;           // a drag over our window, held until it leaves
  wl_callback* offerAnswer = nullptr;           // the round trip after set_selection
  std::uint64_t offerAsked = 0;                 // the request the round trip answers
  bool broken = false;                          // the connection failed
  bool quitting = false;                        // the dialog is closing

  // Between the dialog and the serving thread.
  enum class Kind { kNone, kOffer, kWithdraw, kQuit };
  mutable std::mutex mutex;
  std::condition_variable answered;
  Kind kind = Kind::kNone;
  std::shared_ptr<const os::SealedList> toOffer;
  std::uint32_t serial = 0;
  std::uint64_t asked = 0;         // requests made
  std::uint64_t taken = 0;         // requests the thread has taken
  std::uint64_t answeredUpTo = 0;  // requests answered
  bool offerTaken = false;         // the answer to the last offer
  std::size_t offeredBytes = 0;    // the list offered, 0 for none
  bool offeredBeingRead = false;   // a paste of it is under way

  std::thread thread;

  void Run();
  void TakeRequest();
  void StartOffer(std::shared_ptr<const os::SealedList> list, std::uint32_t serial,
                  std::uint64_t ask);
  void StopOffering();
  void DispatchWaiting();
  void DropFinished();
  void Publish();
  void Answer(std::uint64_t ask, bool ok);
  void TearDown();
  Served* Offered() const;
};

namespace {

using State = WaylandSelection::State;

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version) {
  auto& state = *static_cast<State*>(data);
  const std::string_view offered(interface);
  if (offered == wl_seat_interface.name) {
    state.seatOffered = true;
  } else if (offered == wl_data_device_manager_interface.name && state.manager == nullptr) {
    state.managerVersion = std::min(version, kDataDeviceManagerVersion);
    state.manager = static_cast<wl_data_device_manager*>(
        wl_registry_bind(registry, name, &wl_data_device_manager_interface, state.managerVersion));
  }
}

void OnGlobalRemove(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}

constexpr wl_registry_listener kRegistryListener = {
    .global = OnGlobal,
    .global_remove = OnGlobalRemove,
};

void OnDataOffer(void* data, wl_data_device* /*device*/, wl_data_offer* offer) {
  static_cast<State*>(data)->offers.push_back(offer);
}

// A drag's offer is kept until the drag leaves, as Qt's own data device
// does: some compositors end a drag whose offer goes while it is over us.
void OnEnter(void* data, wl_data_device* /*device*/, std::uint32_t /*serial*/,
             wl_surface* /*surface*/, wl_fixed_t /*x*/, wl_fixed_t /*y*/, wl_data_offer* offer) {
  auto& state = *static_cast<State*>(data);
  std::erase(state.offers, offer);
  if (state.dragOffer != nullptr) wl_data_offer_destroy(state.dragOffer);
  state.dragOffer = offer;
}

void OnLeave(void* data, wl_data_device* /*device*/) {
  auto& state = *static_cast<State*>(data);
  if (state.dragOffer != nullptr) wl_data_offer_destroy(state.dragOffer);
  state.dragOffer = nullptr;
}

void OnMotion(void* /*data*/, wl_data_device* /*device*/, std::uint32_t /*time*/, wl_fixed_t /*x*/,
              wl_fixed_t /*y*/) {}

void OnDrop(void* /*data*/, wl_data_device* /*device*/) {}

void OnSelection(void* data, wl_data_device* /*device*/, wl_data_offer* /*offer*/) {
  // We never read the clipboard here (Qt's own data device does that).
  auto& state = *static_cast<State*>(data);
  for (wl_data_offer* offer : state.offers) wl_data_offer_destroy(offer);
  state.offers.clear();
}

constexpr wl_data_device_listener kDeviceListener = {
    .data_offer = OnDataOffer,
    .enter = OnEnter,
    .leave = OnLeave,
    .motion = OnMotion,
    .drop = OnDrop,
    .selection = OnSelection,
};

void OnTarget(void* /*data*/, wl_data_source* /*source*/, const char* /*mimeType*/) {}

void OnSend(void* data, wl_data_source* /*source*/, const char* mimeType, std::int32_t fd) {
  const os::PipeTextType* type = os::FindPipeTextType(mimeType);
  if (type == nullptr) {
    close(fd);  // not one we offered: the reader gets nothing
    return;
  }
  static_cast<Served*>(data)->transfers.Start(fd, type->latin1);
}

void OnCancelled(void* data, wl_data_source* /*source*/) {
  static_cast<Served*>(data)->cancelled = true;
}

void OnDndDropPerformed(void* /*data*/, wl_data_source* /*source*/) {}
void OnDndFinished(void* /*data*/, wl_data_source* /*source*/) {}
void OnAction(void* /*data*/, wl_data_source* /*source*/, std::uint32_t /*action*/) {}

constexpr wl_data_source_listener kSourceListener = {
    .target = OnTarget,
    .send = OnSend,
    .cancelled = OnCancelled,
    .dnd_drop_performed = OnDndDropPerformed,
    .dnd_finished = OnDndFinished,
    .action = OnAction,
};

void OnOfferAnswered(void* data, wl_callback* callback, std::uint32_t /*serial*/) {
  auto& state = *static_cast<State*>(data);
  wl_callback_destroy(callback);
  state.offerAnswer = nullptr;
  // Every event sent before the answer has been handled: a source still not
  // cancelled is the selection.
  const Served* offered = state.Offered();
  state.Answer(state.offerAsked, offered != nullptr && !offered->cancelled);
}

constexpr wl_callback_listener kOfferAnswerListener = {.done = OnOfferAnswered};

// The list's pastes still under way when we exit go on in a child of ours
// with nothing else open, so that we can exit and each reader still gets
// the whole list, however slowly it reads. Returns false where no child
// could be made; the pastes are then cut short.
bool FinishInChild(std::vector<std::unique_ptr<Served>>& served) {
  std::vector<pollfd> fds;
  for (const auto& one : served) one->transfers.AppendPollFds(fds);
  if (fds.empty()) return true;
  std::vector<int> keep;
  for (const pollfd& fd : fds) keep.push_back(fd.fd);
  std::sort(keep.begin(), keep.end());
  std::vector<std::size_t> firsts;
  firsts.reserve(served.size());
  const pid_t child = fork();
  if (child < 0) return false;
  if (child > 0) return true;  // our copies of the pipes close with `served`

  // The child: only this thread and the pipes; it never returns.
  int from = 0;
  for (const int fd : keep) {
    if (fd > from) close_range(static_cast<unsigned>(from), static_cast<unsigned>(fd - 1), 0);
    from = fd + 1;
  }
  close_range(static_cast<unsigned>(from), ~0U, 0);
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  for (int standard = 0; standard <= 2; ++standard) {
    if (null >= 0 && std::ranges::find(keep, standard) == keep.end()) dup2(null, standard);
  }
  signal(SIGPIPE, SIG_IGN);
  prctl(PR_SET_NAME, "tamberlo-paste");
  for (;;) {
    fds.clear();
    firsts.clear();
    for (const auto& one : served) {
      firsts.push_back(fds.size());
      one->transfers.AppendPollFds(fds);
    }
    if (fds.empty()) break;
    if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
    for (std::size_t i = 0; i < served.size(); ++i) {
      served[i]->transfers.Service(std::span<const pollfd>(fds).subspan(firsts[i]));
    }
  }
  _exit(0);
}

// Hands a request to the serving thread and wakes it; returns its number.
std::uint64_t Ask(State& s, State::Kind kind, std::shared_ptr<const os::SealedList> list,
                  std::uint32_t serial) {
  std::uint64_t ask = 0;
  {
    const std::lock_guard lock(s.mutex);
    s.kind = kind;
    s.toOffer = std::move(list);
    s.serial = serial;
    ask = ++s.asked;
  }
  const std::uint64_t one = 1;
  while (write(s.wake.get(), &one, sizeof one) < 0 && errno == EINTR) {
  }
  return ask;
}

// Waits for the answer to request `ask`; false when none came in time.
bool AwaitAnswer(State& s, std::uint64_t ask, bool& ok) {
  std::unique_lock lock(s.mutex);
  if (!s.answered.wait_for(lock, kAnswerDeadline, [&] { return s.answeredUpTo >= ask; })) {
    return false;
  }
  ok = s.answeredUpTo == ask && s.offerTaken;
  return true;
}

}  // namespace

Served* State::Offered() const {
  if (served.empty()) return nullptr;
  Served* last = served.back().get();
  return last->source != nullptr ? last : nullptr;
}

void State::Answer(std::uint64_t ask, bool ok) {
  {
    const std::lock_guard lock(mutex);
    answeredUpTo = std::max(answeredUpTo, ask);
    offerTaken = ok;
  }
  answered.notify_all();
}

void State::Publish() {
  const Served* offered = Offered();
  const std::lock_guard lock(mutex);
  offeredBytes = offered != nullptr && !offered->cancelled ? offered->list->Text().size() : 0;
  offeredBeingRead = offered != nullptr && !offered->transfers.Empty();
}

void State::StartOffer(std::shared_ptr<const os::SealedList> list, std::uint32_t inputSerial,
                       std::uint64_t ask) {
  StopOffering();
  auto one = std::make_unique<Served>(std::move(list));
  one->source = wl_data_device_manager_create_data_source(manager);
  wl_data_source_add_listener(one->source, &kSourceListener, one.get());
  for (const os::PipeTextType& type : os::kPipeTextTypes) {
    wl_data_source_offer(one->source, std::string(type.name).c_str());
  }
  wl_data_device_set_selection(device, one->source, inputSerial);
  served.push_back(std::move(one));
  if (offerAnswer != nullptr) wl_callback_destroy(offerAnswer);
  offerAnswer = wl_display_sync(displayOnQueue);
  wl_callback_add_listener(offerAnswer, &kOfferAnswerListener, this);
  offerAsked = ask;
}

// Reads and handles whatever the compositor has already sent, without
// waiting: readers whose requests are on their way still get the list.
void State::DispatchWaiting() {
  if (broken) return;
  while (wl_display_prepare_read_queue(display, queue) != 0) {
    if (wl_display_dispatch_queue_pending(display, queue) < 0) {
      broken = true;
      return;
    }
  }
  pollfd pfd{.fd = wl_display_get_fd(display), .events = POLLIN, .revents = 0};
  if (poll(&pfd, 1, 0) > 0 && (pfd.revents & POLLIN) != 0) {
    if (wl_display_read_events(display) < 0) broken = true;
  } else {
    wl_display_cancel_read(display);
  }
  if (!broken && wl_display_dispatch_queue_pending(display, queue) < 0) broken = true;
}

void State::StopOffering() {
  if (Offered() == nullptr) return;
  DispatchWaiting();
  for (const auto& one : served) {
    if (one->source != nullptr) wl_data_source_destroy(one->source);
    one->source = nullptr;
  }
  wl_display_flush(display);
}

// A list neither offered nor being read is let go: its pages go with it.
void State::DropFinished() {
  for (const auto& one : served) {
    if (one->cancelled && one->source != nullptr) {
      wl_data_source_destroy(one->source);
      one->source = nullptr;
    }
  }
  std::erase_if(served, [](const std::unique_ptr<Served>& one) {
    return one->source == nullptr && one->transfers.Empty();
  });
}

void State::TakeRequest() {
  Kind request = Kind::kNone;
  std::shared_ptr<const os::SealedList> list;
  std::uint32_t inputSerial = 0;
  std::uint64_t ask = 0;
  {
    const std::lock_guard lock(mutex);
    if (taken == asked) return;
    taken = ask = asked;
    request = std::exchange(kind, Kind::kNone);
    list = std::move(toOffer);
    inputSerial = serial;
  }
  switch (request) {
    case Kind::kOffer:
      if (broken) {
        Answer(ask, false);
      } else {
        StartOffer(std::move(list), inputSerial, ask);
      }
      break;
    case Kind::kWithdraw:
      StopOffering();
      DropFinished();
      Publish();
      Answer(ask, true);
      break;
    case Kind::kQuit:
      quitting = true;
      break;
    case Kind::kNone:
      break;
  }
}

void State::TearDown() {
  StopOffering();
  if (offerAnswer != nullptr) wl_callback_destroy(offerAnswer);
  offerAnswer = nullptr;
  for (wl_data_offer* offer : offers) wl_data_offer_destroy(offer);
  offers.clear();
  if (dragOffer != nullptr) wl_data_offer_destroy(dragOffer);
  dragOffer = nullptr;
  if (device != nullptr) {
    if (managerVersion >= WL_DATA_DEVICE_RELEASE_SINCE_VERSION) {
      wl_data_device_release(device);
    } else {
      wl_data_device_destroy(device);
    }
  }
  device = nullptr;
  if (manager != nullptr) wl_data_device_manager_destroy(manager);
  manager = nullptr;
  if (registry != nullptr) wl_registry_destroy(registry);
  registry = nullptr;
  wl_display_flush(display);
}

void State::Run() {
  std::vector<pollfd> fds;
  std::vector<std::size_t> firsts;
  for (;;) {
    TakeRequest();
    DropFinished();
    Publish();
    if (quitting) break;
    bool reading = false;
    if (!broken) {
      reading = true;
      while (wl_display_prepare_read_queue(display, queue) != 0) {
        if (wl_display_dispatch_queue_pending(display, queue) < 0) {
          broken = true;
          reading = false;
          break;
        }
      }
    }
    fds.clear();
    fds.push_back(pollfd{.fd = wake.get(), .events = POLLIN, .revents = 0});
    if (reading) {
      // A full socket waits for room like any other write.
      const bool unsent = wl_display_flush(display) < 0 && errno == EAGAIN;
      fds.push_back(pollfd{.fd = wl_display_get_fd(display),
                           .events = static_cast<short>(POLLIN | (unsent ? POLLOUT : 0)),
                           .revents = 0});
    }
    firsts.clear();
    for (const auto& one : served) {
      firsts.push_back(fds.size());
      one->transfers.AppendPollFds(fds);
    }
    if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) {
      if (reading) wl_display_cancel_read(display);
      broken = true;
      continue;
    }
    // Pastes first: those the compositor starts now come after the ones polled.
    for (std::size_t i = 0; i < firsts.size(); ++i) {
      served[i]->transfers.Service(std::span<const pollfd>(fds).subspan(firsts[i]));
    }
    if (reading) {
      if ((fds[1].revents & POLLIN) != 0) {
        if (wl_display_read_events(display) < 0) broken = true;
      } else {
        wl_display_cancel_read(display);
        if ((fds[1].revents & (POLLERR | POLLHUP)) != 0) broken = true;
      }
      if (!broken && wl_display_dispatch_queue_pending(display, queue) < 0) broken = true;
    }
    if ((fds[0].revents & POLLIN) != 0) {
      std::uint64_t count = 0;
      while (read(wake.get(), &count, sizeof count) < 0 && errno == EINTR) {
      }
    }
  }
  TearDown();
}

std::unique_ptr<WaylandSelection> WaylandSelection::Open(std::string& why) {
  if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
    why = "not on Wayland";
    return nullptr;
  }
  // Whatever is set up below is taken down again by the destructor when a
  // step fails.
  std::unique_ptr<WaylandSelection> selection(new WaylandSelection(std::make_unique<State>()));
  State& s = *selection->state_;
  s.display = static_cast<wl_display*>(NativeResource("wl_display"));
  if (s.display == nullptr) {
    why = "Qt gave no Wayland display";
    return nullptr;
  }
  s.wake.Reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  s.queue = wl_display_create_queue(s.display);
  s.displayOnQueue = static_cast<wl_display*>(wl_proxy_create_wrapper(s.display));
  if (s.wake.get() < 0 || s.queue == nullptr || s.displayOnQueue == nullptr) {
    why = "no room for an event queue";
    return nullptr;
  }
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(s.displayOnQueue), s.queue);
  s.registry = wl_display_get_registry(s.displayOnQueue);
  wl_registry_add_listener(s.registry, &kRegistryListener, &s);
  // Qt's own reader thread reads alongside: libwayland lets each thread
  // wait for its own queue.
  if (wl_display_roundtrip_queue(s.display, s.queue) < 0) {
    why = "the compositor connection failed";
    s.broken = true;
    return nullptr;
  }
  // Qt makes its input device for a seat as the global appears, and asking
  // Qt for the seat or the serial without one would crash it.
  if (!s.seatOffered) {
    why = "the compositor offers no seat";
    return nullptr;
  }
  if (s.manager == nullptr) {
    why = "the compositor offers no data device manager";
    return nullptr;
  }
  auto* seat = static_cast<wl_seat*>(NativeResource("wl_seat"));
  if (seat == nullptr) {
    why = "Qt gave no Wayland seat";
    return nullptr;
  }
  s.device = wl_data_device_manager_get_data_device(s.manager, seat);
  wl_data_device_add_listener(s.device, &kDeviceListener, &s);
  wl_display_flush(s.display);

  // The thread takes no signal of the process's (a reader gone makes its
  // write fail with EPIPE, not kill us with SIGPIPE).
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  try {
    s.thread = std::thread([&s] { s.Run(); });
  } catch (const std::system_error&) {
    why = "no thread to serve it";
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (!s.thread.joinable()) return nullptr;
  return selection;
}

WaylandSelection::WaylandSelection(std::unique_ptr<State> state) : state_(std::move(state)) {}

WaylandSelection::~WaylandSelection() {
  State& s = *state_;
  if (s.thread.joinable()) {
    Ask(s, State::Kind::kQuit, nullptr, 0);
    s.thread.join();
  } else if (s.display != nullptr) {
    s.TearDown();
  }
  if (s.displayOnQueue != nullptr) wl_proxy_wrapper_destroy(s.displayOnQueue);
  if (s.queue != nullptr) wl_event_queue_destroy(s.queue);
  std::size_t underWay = 0;
  for (const auto& one : s.served) underWay += one->transfers.Count();
  if (underWay != 0 && !FinishInChild(s.served)) {
    std::fprintf(stderr, "tamberlo: %zu paste(s) of the list cut short at exit\n", underWay);
  }
}

bool WaylandSelection::Offer(std::shared_ptr<const os::SealedList> list) {
  if (list == nullptr) return false;
  const auto serial =
      static_cast<std::uint32_t>(reinterpret_cast<quintptr>(NativeResource("serial")));
  bool taken = false;
  const std::uint64_t ask = Ask(*state_, State::Kind::kOffer, std::move(list), serial);
  if (!AwaitAnswer(*state_, ask, taken) || !taken) {
    // One that the compositor answers too late must not stay offered.
    Withdraw();
    return false;
  }
  return true;
}

bool WaylandSelection::Offering() const {
  const std::lock_guard lock(state_->mutex);
  return state_->offeredBytes != 0;
}

std::size_t WaylandSelection::ListBytes() const {
  const std::lock_guard lock(state_->mutex);
  return state_->offeredBeingRead ? 0 : state_->offeredBytes;
}

void WaylandSelection::Withdraw() {
  bool done = false;
  AwaitAnswer(*state_, Ask(*state_, State::Kind::kWithdraw, nullptr, 0), done);
}

}  // namespace tamberlo::framework::detail

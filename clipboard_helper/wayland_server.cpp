#include "clipboard_helper/wayland_server.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "os/pipe_transfers.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

namespace tamberlo::clipboard_helper {

namespace {

// Version 1 has all we use: the clipboard selection, not the primary one.
constexpr std::uint32_t kDataControlVersion = 1;
constexpr std::uint32_t kSeatVersion = 1;

}  // namespace

struct WaylandSelectionServer::State {
  explicit State(std::string_view text) : transfers(text) {}

  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_seat* seat = nullptr;
  zwlr_data_control_manager_v1* manager = nullptr;
  zwlr_data_control_device_v1* device = nullptr;
  zwlr_data_control_source_v1* source = nullptr;
  std::vector<zwlr_data_control_offer_v1*> offers;  // others' selections, unused
  bool cancelled = false;                           // the selection went to another program
  bool finished = false;                            // the seat went away
  os::PipeTransfers transfers;

  void DestroyOffers() {
    for (zwlr_data_control_offer_v1* offer : offers) zwlr_data_control_offer_v1_destroy(offer);
    offers.clear();
  }
};

namespace {

using State = WaylandSelectionServer::State;

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t /*version*/) {
  auto& state = *static_cast<State*>(data);
  const std::string_view offered(interface);
  // The first seat: the one a desktop session has.
  if (offered == wl_seat_interface.name && state.seat == nullptr) {
    state.seat =
        static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, kSeatVersion));
  } else if (offered == zwlr_data_control_manager_v1_interface.name) {
    state.manager = static_cast<zwlr_data_control_manager_v1*>(wl_registry_bind(
        registry, name, &zwlr_data_control_manager_v1_interface, kDataControlVersion));
  }
}

void OnGlobalRemove(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}

constexpr wl_registry_listener kRegistryListener = {
    .global = OnGlobal,
    .global_remove = OnGlobalRemove,
};

void OnDataOffer(void* data, zwlr_data_control_device_v1* /*device*/,
                 zwlr_data_control_offer_v1* offer) {
  static_cast<State*>(data)->offers.push_back(offer);
}

void OnSelection(void* data, zwlr_data_control_device_v1* /*device*/,
                 zwlr_data_control_offer_v1* /*offer*/) {
  // We never read the clipboard: whatever it offers is let go at once.
  static_cast<State*>(data)->DestroyOffers();
}

void OnFinished(void* data, zwlr_data_control_device_v1* /*device*/) {
  static_cast<State*>(data)->finished = true;
}

void OnPrimarySelection(void* data, zwlr_data_control_device_v1* /*device*/,
                        zwlr_data_control_offer_v1* /*offer*/) {
  static_cast<State*>(data)->DestroyOffers();
}

constexpr zwlr_data_control_device_v1_listener kDeviceListener = {
    .data_offer = OnDataOffer,
    .selection = OnSelection,
    .finished = OnFinished,
    .primary_selection = OnPrimarySelection,
};

void OnSend(void* data, zwlr_data_control_source_v1* /*source*/, const char* mimeType, int fd) {
  auto& state = *static_cast<State*>(data);
  const os::PipeTextType* type = os::FindPipeTextType(mimeType);
  if (type == nullptr) {
    close(fd);  // not one we offered: the reader gets nothing
    return;
  }
  state.transfers.Start(fd, type->latin1);
}

void OnCancelled(void* data, zwlr_data_control_source_v1* /*source*/) {
  static_cast<State*>(data)->cancelled = true;
}

constexpr zwlr_data_control_source_v1_listener kSourceListener = {
    .send = OnSend,
    .cancelled = OnCancelled,
};

}  // namespace

WaylandSelectionServer::WaylandSelectionServer(std::string_view text)
    : state_(std::make_unique<State>(text)) {}

WaylandSelectionServer::~WaylandSelectionServer() {
  StopOffering();
  if (state_->display != nullptr) wl_display_disconnect(state_->display);
}

WaylandSelectionServer::Connect WaylandSelectionServer::Open() {
  State& s = *state_;
  s.display = wl_display_connect(nullptr);
  if (s.display == nullptr) return Connect::kNoCompositor;
  s.registry = wl_display_get_registry(s.display);
  wl_registry_add_listener(s.registry, &kRegistryListener, &s);
  if (wl_display_roundtrip(s.display) < 0) return Connect::kNoCompositor;
  if (s.seat == nullptr || s.manager == nullptr) return Connect::kNoDataControl;
  s.device = zwlr_data_control_manager_v1_get_data_device(s.manager, s.seat);
  zwlr_data_control_device_v1_add_listener(s.device, &kDeviceListener, &s);
  return Connect::kConnected;
}

bool WaylandSelectionServer::TakeSelection() {
  State& s = *state_;
  if (s.device == nullptr) return false;
  s.source = zwlr_data_control_manager_v1_create_data_source(s.manager);
  zwlr_data_control_source_v1_add_listener(s.source, &kSourceListener, &s);
  for (const os::PipeTextType& type : os::kPipeTextTypes) {
    zwlr_data_control_source_v1_offer(s.source, std::string(type.name).c_str());
  }
  zwlr_data_control_device_v1_set_selection(s.device, s.source);
  // Once the compositor has answered everything sent so far, a source not
  // cancelled is the selection.
  if (wl_display_roundtrip(s.display) < 0) return false;
  return !s.cancelled && !s.finished;
}

void WaylandSelectionServer::StopOffering() {
  State& s = *state_;
  if (s.display == nullptr) return;
  // Readers whose requests are already on the way still get the list.
  if (s.source != nullptr && !brokenConnection_) DispatchPending();
  if (s.source != nullptr) zwlr_data_control_source_v1_destroy(s.source);
  s.DestroyOffers();
  if (s.device != nullptr) zwlr_data_control_device_v1_destroy(s.device);
  if (s.manager != nullptr) zwlr_data_control_manager_v1_destroy(s.manager);
  if (s.seat != nullptr) wl_seat_destroy(s.seat);
  if (s.registry != nullptr) wl_registry_destroy(s.registry);
  s.source = nullptr;
  s.device = nullptr;
  s.manager = nullptr;
  s.seat = nullptr;
  s.registry = nullptr;
  wl_display_flush(s.display);
  wl_display_disconnect(s.display);
  s.display = nullptr;
}

// Handles the events already read until libwayland lets us read more.
bool WaylandSelectionServer::PrepareRead() {
  while (wl_display_prepare_read(state_->display) != 0) {
    if (wl_display_dispatch_pending(state_->display) < 0) return false;
  }
  return true;
}

// Reads and handles whatever the compositor has sent, without waiting.
bool WaylandSelectionServer::DispatchPending() {
  wl_display* display = state_->display;
  if (!PrepareRead()) return false;
  pollfd pfd{.fd = wl_display_get_fd(display), .events = POLLIN, .revents = 0};
  if (poll(&pfd, 1, 0) > 0 && (pfd.revents & POLLIN) != 0) {
    if (wl_display_read_events(display) < 0) return false;
  } else {
    wl_display_cancel_read(display);
  }
  return wl_display_dispatch_pending(display) >= 0;
}

bool WaylandSelectionServer::Run(int stopFd) {
  State& s = *state_;
  std::vector<pollfd> fds;
  for (;;) {
    if (s.display != nullptr && (s.cancelled || s.finished)) StopOffering();
    if (s.display == nullptr && s.transfers.Empty()) break;

    fds.clear();
    fds.push_back(pollfd{.fd = stopFd, .events = POLLIN, .revents = 0});
    const bool reading = s.display != nullptr && PrepareRead();
    if (s.display != nullptr && !reading) {
      brokenConnection_ = true;
      StopOffering();
      continue;
    }
    if (reading) {
      // A full socket waits for POLLOUT like any other write.
      const bool unsent = wl_display_flush(s.display) < 0 && errno == EAGAIN;
      fds.push_back(pollfd{.fd = wl_display_get_fd(s.display),
                           .events = static_cast<short>(POLLIN | (unsent ? POLLOUT : 0)),
                           .revents = 0});
    }
    const std::size_t first = fds.size();
    s.transfers.AppendPollFds(fds);

    if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) {
      if (reading) wl_display_cancel_read(s.display);
      return false;
    }
    // Transfers first: those the compositor starts now come after the ones polled.
    s.transfers.Service(std::span<const pollfd>(fds).subspan(first));
    if (reading) {
      const short events = fds[1].revents;
      if ((events & POLLIN) != 0) {
        if (wl_display_read_events(s.display) < 0) brokenConnection_ = true;
      } else {
        wl_display_cancel_read(s.display);
        if ((events & (POLLERR | POLLHUP)) != 0) brokenConnection_ = true;
      }
      if (!brokenConnection_ && wl_display_dispatch_pending(s.display) < 0) {
        brokenConnection_ = true;
      }
      if (brokenConnection_) StopOffering();
    }
    if ((fds[0].revents & POLLIN) != 0) {
      signalfd_siginfo info{};
      while (read(stopFd, &info, sizeof info) < 0 && errno == EINTR) {
      }
      StopOffering();
    }
  }
  return !brokenConnection_;
}

}  // namespace tamberlo::clipboard_helper

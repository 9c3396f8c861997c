#pragma once

// The text written to readers' pipes, as a Wayland compositor hands them
// over: each pipe non-blocking and written only when poll says it has room,
// straight from the text (Latin-1 a chunk at a time), so a slow reader never
// holds up another. A pipe's only end is its closing: a transfer is closed
// once the whole text is in it, and never before unless the reader itself
// went away.

#include <poll.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tamberlo::os {

// The types a text is offered as to readers that hand over a pipe (Wayland
// clients), and what each carries: the text's own UTF-8, or its Latin-1 for
// the X11 names that mean Latin-1 (XWayland asks for them by these names).
struct PipeTextType {
  std::string_view name;
  bool latin1;
};
inline constexpr PipeTextType kPipeTextTypes[] = {
    {"text/plain;charset=utf-8", false},
    {"text/plain", false},
    {"UTF8_STRING", false},
    {"STRING", true},
    {"TEXT", true},
};

// The entry of kPipeTextTypes named `name`; nullptr for a type not offered.
//   FindPipeTextType("STRING")->latin1  ->  true
const PipeTextType* FindPipeTextType(std::string_view name);

//   PipeTransfers transfers(list.Text());
//   transfers.Start(fd, /*latin1=*/false);      // takes fd
//   std::vector<pollfd> fds;
//   transfers.AppendPollFds(fds);                // one POLLOUT entry per transfer
//   poll(fds.data(), fds.size(), -1);
//   transfers.Service(fds);                      // writes; closes finished pipes
class PipeTransfers {
 public:
  // Serves `text`, which must outlive the transfers.
  explicit PipeTransfers(std::string_view text) : text_(text) {}
  ~PipeTransfers();
  PipeTransfers(const PipeTransfers&) = delete;
  PipeTransfers& operator=(const PipeTransfers&) = delete;

  // Starts writing the text to `fd`, which it owns from now on and makes
  // non-blocking; with `latin1`, as Latin-1.
  void Start(int fd, bool latin1);

  bool Empty() const { return transfers_.empty(); }
  std::size_t Count() const { return transfers_.size(); }

  // Appends one POLLOUT entry per transfer, in order, for Service.
  void AppendPollFds(std::vector<pollfd>& fds) const;

  // Given the entries AppendPollFds made, after poll: writes to each pipe
  // with room until it is full, closes the pipes that have the whole text
  // (their readers see its end) and drops those whose reader has gone.
  void Service(std::span<const pollfd> fds);

 private:
  struct Transfer {
    int fd = -1;
    bool latin1 = false;
    std::size_t offset = 0;   // in the text: how far it has been taken
    std::string latin1Chunk;  // Latin-1 converted but not yet written
    std::size_t chunkWritten = 0;
  };
  enum class Progress { kWaiting, kDone, kReaderGone };

  Progress Write(Transfer& transfer);
  // The bytes to write next: from the text as it is, or the Latin-1 chunk.
  std::string_view Pending(Transfer& transfer);
  void Advance(Transfer& transfer, std::size_t written);

  std::string_view text_;
  std::vector<Transfer> transfers_;
};

}  // namespace tamberlo::os

#include "os/pipe_transfers.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <utility>

#include "os/text_chunks.h"

namespace tamberlo::os {

namespace {

// At most this much for one transfer in one turn: a reader handing over a
// regular file (where O_NONBLOCK means nothing) must not hold up the rest.
constexpr std::size_t kMostPerTurn = std::size_t{1} << 20;
// The Latin-1 of STRING and TEXT is made this much at a time.
constexpr std::size_t kLatin1Chunk = std::size_t{64} << 10;

}  // namespace

const PipeTextType* FindPipeTextType(std::string_view name) {
  for (const PipeTextType& type : kPipeTextTypes) {
    if (type.name == name) return &type;
  }
  return nullptr;
}

PipeTransfers::~PipeTransfers() {
  for (const Transfer& transfer : transfers_) close(transfer.fd);
}

void PipeTransfers::Start(int fd, bool latin1) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
    close(fd);
    return;
  }
  Transfer transfer;
  transfer.fd = fd;
  transfer.latin1 = latin1;
  transfers_.push_back(std::move(transfer));
}

void PipeTransfers::AppendPollFds(std::vector<pollfd>& fds) const {
  for (const Transfer& transfer : transfers_) {
    fds.push_back(pollfd{.fd = transfer.fd, .events = POLLOUT, .revents = 0});
  }
}

void PipeTransfers::Service(std::span<const pollfd> fds) {
  const std::size_t polled = std::min(fds.size(), transfers_.size());
  std::vector<bool> over(transfers_.size(), false);
  for (std::size_t i = 0; i < polled; ++i) {
    if (fds[i].revents == 0) continue;
    // POLLERR on a pipe's writing end: the reader closed its end. Writing
    // says so too (EPIPE), so try it: a reader that closed after taking
    // everything is done, not gone.
    over[i] = Write(transfers_[i]) != Progress::kWaiting;
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < transfers_.size(); ++i) {
    if (over[i]) {
      close(transfers_[i].fd);
    } else {
      if (kept != i) transfers_[kept] = std::move(transfers_[i]);
      ++kept;
    }
  }
  transfers_.erase(transfers_.begin() + static_cast<std::ptrdiff_t>(kept), transfers_.end());
}

std::string_view PipeTransfers::Pending(Transfer& transfer) {
  if (!transfer.latin1) {
    return text_.substr(std::min(transfer.offset, text_.size()), kMostPerTurn);
  }
  if (transfer.chunkWritten == transfer.latin1Chunk.size()) {
    NextTextChunk(text_, true, kLatin1Chunk, transfer.offset, transfer.latin1Chunk);
    transfer.chunkWritten = 0;
  }
  return std::string_view(transfer.latin1Chunk).substr(transfer.chunkWritten);
}

void PipeTransfers::Advance(Transfer& transfer, std::size_t written) {
  if (transfer.latin1) {
    transfer.chunkWritten += written;
  } else {
    transfer.offset += written;
  }
}

PipeTransfers::Progress PipeTransfers::Write(Transfer& transfer) {
  std::size_t turn = 0;
  while (turn < kMostPerTurn) {
    const std::string_view pending = Pending(transfer);
    if (pending.empty()) return Progress::kDone;
    const ssize_t n = write(transfer.fd, pending.data(), pending.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno == EAGAIN || errno == EWOULDBLOCK ? Progress::kWaiting : Progress::kReaderGone;
    }
    Advance(transfer, static_cast<std::size_t>(n));
    turn += static_cast<std::size_t>(n);
  }
  return Progress::kWaiting;
}

}  // namespace tamberlo::os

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
  // Each chunk is converted into this room, which it never outgrows.
  if (latin1) transfer.latin1Chunk.reserve(kLatin1Chunk);
  transfers_.push_back(std::move(transfer));
}

void PipeTransfers::AppendPollFds(std::vector<pollfd>& fds) const {
  for (const Transfer& transfer : transfers_) {
    fds.push_back(pollfd{.fd = transfer.fd, .events = POLLOUT, .revents = 0});
  }
}

void PipeTransfers::Service(std::span<const pollfd> fds) {
  // Without an allocation of its own, so that a child forked from a process
  // with other threads can go on with the transfers.
  const std::size_t polled = std::min(fds.size(), transfers_.size());
  std::size_t kept = 0;
  for (std::size_t i = 0; i < transfers_.size(); ++i) {
    // POLLERR on a pipe's writing end: the reader closed its end. Writing
    // says so too (EPIPE), so try it: a reader that closed after taking
    // everything is done, not gone.
    const bool over =
        i < polled && fds[i].revents != 0 && Write(transfers_[i]) != Progress::kWaiting;
    if (over) {
      close(transfers_[i].fd);
      continue;
    }
    if (kept != i) std::swap(transfers_[kept], transfers_[i]);
    ++kept;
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

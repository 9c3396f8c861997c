#include "os/pipe_transfers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

namespace tamberlo::os {
namespace {

struct Pipe {
  int read = -1;
  int write = -1;
};

// A pipe of one page, so that a text of a few hundred kilobytes takes many
// turns, with the reading end non-blocking for the test's own loop.
Pipe SmallPipe() {
  int fds[2];
  EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
  fcntl(fds[1], F_SETPIPE_SZ, 4096);
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  return {fds[0], fds[1]};
}

// Takes what is in the pipe; true once the writer has closed it.
bool Drain(int fd, std::string& out) {
  char buffer[8192];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    return n == 0;
  }
}

void Turn(PipeTransfers& transfers) {
  std::vector<pollfd> fds;
  transfers.AppendPollFds(fds);
  ASSERT_GT(poll(fds.data(), fds.size(), 1000), 0);
  transfers.Service(fds);
}

std::string LongText() {
  std::string text;
  // "é" and "€" across every chunk boundary sooner or later.
  for (int i = 0; i < 20000; ++i) text += "caf\xC3\xA9 \xE2\x82\xAC " + std::to_string(i) + "\r\n";
  return text;
}

TEST(PipeTransfersTest, EachReaderGetsTheWholeTextAndThenItsEnd) {
  std::signal(SIGPIPE, SIG_IGN);
  const std::string text = LongText();
  std::string latin1;
  for (int i = 0; i < 20000; ++i) latin1 += "caf\xE9 ? " + std::to_string(i) + "\r\n";

  PipeTransfers transfers(text);
  const Pipe utf8 = SmallPipe();
  const Pipe string = SmallPipe();
  const Pipe idle = SmallPipe();  // a reader that takes nothing
  transfers.Start(utf8.write, false);
  transfers.Start(string.write, true);
  transfers.Start(idle.write, false);

  std::string gotUtf8;
  std::string gotLatin1;
  bool utf8Ended = false;
  bool latin1Ended = false;
  for (int turns = 0; !(utf8Ended && latin1Ended) && turns < 100000; ++turns) {
    Turn(transfers);
    utf8Ended = utf8Ended || Drain(utf8.read, gotUtf8);
    latin1Ended = latin1Ended || Drain(string.read, gotLatin1);
  }
  EXPECT_TRUE(utf8Ended && latin1Ended);
  EXPECT_EQ(gotUtf8, text);
  EXPECT_EQ(gotLatin1, latin1);
  // The idle reader holds up nobody and keeps its transfer.
  EXPECT_EQ(transfers.Count(), 1u);

  // It leaves: its transfer goes, and nothing is left to do.
  close(idle.read);
  Turn(transfers);
  EXPECT_TRUE(transfers.Empty());
  close(utf8.read);
  close(string.read);
}

}  // namespace
}  // namespace tamberlo::os

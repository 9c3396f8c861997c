#include <gtest/gtest.h>

#include <cstddef>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "engine/list_builder.h"
#include "tests/engine/recording_sink.h"

namespace tamberlo {
namespace {

using testing::RecordingSink;

// Lines that are not ASCII go through the typo store, the state a build
// could share with another; each thread's words differ, so builds that
// shared it would mix their variants.
ListRequest NonAsciiAllTyposRequest(std::size_t thread) {
  ListRequest request;
  const std::string tag = std::string(thread + 1, 'x');
  request.keywordsText = "H\xC3\xB4tel Z\xC3\xBCrich " + tag + "\r\ncaf\xC3\xA9 " + tag +
                         "\r\n\xC3\x89T\xC3\x89 na\xC3\xAFve\r\nhotel " + tag;
  request.affixText = "cheap\r\nbest " + tag;
  request.allTypos = true;
  request.quoted = thread % 2 == 0;
  request.bracketed = thread % 3 == 0;
  return request;
}

std::string BuildAlone(const ListRequest& request) {
  RecordingSink sink;
  return BuildList(request, sink).listText;
}

// Meant to run under ThreadSanitizer too (the tsan preset), which reports
// any state that two builds touch at once even when the lists come out right.
TEST(ConcurrentBuildsTest, BuildsOnSeveralThreadsAtOnceMakeTheirOwnLists) {
  constexpr std::size_t kThreads = 6;
  constexpr int kBuildsEach = 8;
  std::vector<ListRequest> requests;
  std::vector<std::string> expected;
  for (std::size_t t = 0; t < kThreads; ++t) {
    requests.push_back(NonAsciiAllTyposRequest(t));
    expected.push_back(BuildAlone(requests.back()));
  }

  std::vector<int> wrongLists(kThreads, 0);
  std::vector<std::vector<std::string>> messages(kThreads);
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int i = 0; i < kBuildsEach; ++i) {
        RecordingSink sink;
        const BuildOutcome outcome = BuildList(requests[t], sink);
        if (!outcome.created || outcome.listText != expected[t]) ++wrongLists[t];
        messages[t].insert(messages[t].end(), sink.messages.begin(), sink.messages.end());
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  for (std::size_t t = 0; t < kThreads; ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(wrongLists[t], 0);
    EXPECT_TRUE(messages[t].empty());
  }
}

}  // namespace
}  // namespace tamberlo

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "engine/list_builder.h"
#include "tests/engine/recording_sink.h"

namespace tamberlo {
namespace {

using testing::RecordingSink;

// Each thread builds a request of its own, so builds that shared any state
// would mix their lists: lines that are not ASCII go through the typo store,
// ASCII ones through the pass that decorates as it goes, and common typos
// read the data file anew at every build.
ListRequest RequestOfThread(std::size_t thread, const std::string& dataDirectory) {
  const std::string tag = std::string(thread + 1, 'x');
  ListRequest request;
  request.affixText = "cheap\r\nbest " + tag;
  request.substitutionsText = "hotel=inn";
  request.quoted = thread % 2 == 0;
  request.bracketed = thread % 4 != 1;
  switch (thread % 3) {
    case 0:
      request.keywordsText = "H\xC3\xB4tel Z\xC3\xBCrich " + tag + "\r\ncaf\xC3\xA9 " + tag +
                             "\r\n\xC3\x89T\xC3\x89 na\xC3\xAFve\r\nhotel " + tag;
      request.allTypos = true;
      break;
    case 1:
      request.keywordsText = "hotel boston " + tag + "\r\ncheap inn";
      request.allTypos = true;
      break;
    default:
      request.keywordsText = "accomodation " + tag + "\r\nhotel boston";
      request.commonTypos = true;
      request.programDirectory = dataDirectory;
      break;
  }
  return request;
}

std::string BuildAlone(const ListRequest& request) {
  RecordingSink sink;
  return BuildList(request, sink).listText;
}

// Meant to run under ThreadSanitizer too (the tsan preset), which reports
// any state that two builds touch at once even when the lists come out right.
TEST(ConcurrentBuildsTest, BuildsOnSeveralThreadsAtOnceMakeTheirOwnLists) {
  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() / ("concurrent-builds-" + std::to_string(::getpid()));
  std::filesystem::create_directories(directory);
  std::ofstream(directory / "Misspellings.text", std::ios::binary)
      << "title\r\naccomodation->accommodation\r\nhotel->hotle\r\n";
  const std::string dataDirectory = directory.string() + "/";

  constexpr std::size_t kThreads = 6;
  constexpr int kBuildsEach = 8;
  std::vector<ListRequest> requests;
  std::vector<std::string> expected;
  for (std::size_t t = 0; t < kThreads; ++t) {
    requests.push_back(RequestOfThread(t, dataDirectory));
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
  std::filesystem::remove_all(directory);

  for (std::size_t t = 0; t < kThreads; ++t) {
    SCOPED_TRACE(t);
    EXPECT_NE(expected[t].find("\r\n"), std::string::npos);
    EXPECT_EQ(wrongLists[t], 0);
    EXPECT_TRUE(messages[t].empty());
  }
  EXPECT_NE(expected[2].find("accommodation"), std::string::npos);
}

}  // namespace
}  // namespace tamberlo

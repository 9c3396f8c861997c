#include "engine/read_whole_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "tests/engine/recording_sink.h"

namespace tamberlo {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testing::RecordingSink;

class ReadWholeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tamberlo-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
  }
  void TearDown() override {
    fs::permissions(directory_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(directory_);
  }

  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string path = (directory_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::string Path(const std::string& name) const { return (directory_ / name).string(); }

  fs::path directory_;
};

TEST_F(ReadWholeFileTest, ReturnsExactlyTheBytesOfARegularFile) {
  const struct {
    std::string bytes;
  } cases[] = {
      {""},
      {"Misspellings\r\nhotle->hotel\r\n"},
      // The caller cuts at the first NUL; the reader keeps every byte.
      {"\0\r\nhotle->hotel\r\n"s},
      {"title\nhotle->hotel\n\0tail\r"s},
      {"\xFF\xFE\x80 h\xC3\xB4tel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    RecordingSink sink;
    EXPECT_EQ(ReadWholeFile(Write("Misspellings.text", c.bytes), sink), c.bytes);
    EXPECT_TRUE(sink.messages.empty());
  }
}

TEST_F(ReadWholeFileTest, ReadsThroughASymlink) {
  const std::string target = Write("target.text", "\r\na->b\r\n");
  fs::create_symlink(target, Path("link.text"));
  RecordingSink sink;
  EXPECT_EQ(ReadWholeFile(Path("link.text"), sink), "\r\na->b\r\n");
  EXPECT_TRUE(sink.messages.empty());
}

// Anything but a regular file is refused before it is opened, and reading
// never creates the file.
TEST_F(ReadWholeFileTest, RefusesWhatIsNotAReadableRegularFile) {
  const struct {
    std::string name;
    std::function<std::string(const fs::path& directory)> makePath;
  } cases[] = {
      {"missing", [](const fs::path& d) { return (d / "Misspellings.text").string(); }},
      {"missing, with format directives in the path",
       [](const fs::path& d) { return (d / "%s %d %n%%.text").string(); }},
      {"missing directory",
       [](const fs::path& d) { return (d / "nowhere" / "Misspellings.text").string(); }},
      {"empty path", [](const fs::path&) { return std::string(); }},
      {"a directory",
       [](const fs::path& d) {
         fs::create_directory(d / "Misspellings.text");
         return (d / "Misspellings.text").string();
       }},
      {"a character device", [](const fs::path&) { return std::string("/dev/null"); }},
      {"a dangling symlink",
       [](const fs::path& d) {
         fs::create_symlink(d / "gone.text", d / "Misspellings.text");
         return (d / "Misspellings.text").string();
       }},
  };
  int row = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path directory = directory_ / std::to_string(row++);
    fs::create_directory(directory);
    const std::string path = c.makePath(directory);
    const fs::file_status before = fs::symlink_status(path);
    RecordingSink sink;
    EXPECT_EQ(ReadWholeFile(path, sink), std::nullopt);
    EXPECT_EQ(sink.messages, std::vector<std::string>{testing::UnableToReadFileMessage(path)});
    EXPECT_EQ(fs::symlink_status(path).type(), before.type());
  }
}

TEST_F(ReadWholeFileTest, RefusesAFifoWithoutWaitingForAWriter) {
  const std::string fifo = Path("Misspellings.text");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  RecordingSink sink;
  auto reading = std::async(std::launch::async, [&] { return ReadWholeFile(fifo, sink); });
  if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "ReadWholeFile blocked on the FIFO";
    // Release the blocked open so the test can end.
    const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) close(writer);
  }
  EXPECT_EQ(reading.get(), std::nullopt);
  EXPECT_EQ(sink.messages, std::vector<std::string>{testing::UnableToReadFileMessage(fifo)});
}

TEST_F(ReadWholeFileTest, RefusesAFileWithoutReadPermission) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
  const std::string path = Write("Misspellings.text", "\r\na->b\r\n");
  fs::permissions(path, fs::perms::none);
  RecordingSink sink;
  EXPECT_EQ(ReadWholeFile(path, sink), std::nullopt);
  EXPECT_EQ(sink.messages, std::vector<std::string>{testing::UnableToReadFileMessage(path)});
}

// 100 MB, mostly a hole, with marks at both ends.
TEST_F(ReadWholeFileTest, ReadsALargeFileWhole) {
  constexpr std::uintmax_t kSize = 100'000'000;
  const std::string path = Write("Misspellings.text", "\r\nhead->first\r\n");
  fs::resize_file(path, kSize);
  {
    std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(static_cast<std::streamoff>(kSize - 6));
    out << "tail\r\n";
  }
  RecordingSink sink;
  const std::optional<std::string> bytes = ReadWholeFile(path, sink);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(bytes->size(), kSize);
  EXPECT_EQ(bytes->substr(0, 15), "\r\nhead->first\r\n");
  EXPECT_EQ(bytes->substr(kSize - 7), "\0tail\r\n"s);
  EXPECT_TRUE(sink.messages.empty());
}

}  // namespace
}  // namespace tamberlo

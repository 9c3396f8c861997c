// A list built with LF line breaks is the CR LF list with each CR LF pair made
// LF, on every path that writes lines, and it is sized for its own bytes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/keyboard_layouts.h"
#include "engine/list_builder.h"
#include "tests/engine/recording_sink.h"
#include "tests/engine/recording_storage.h"

namespace tamberlo {
namespace {

using testing::RecordingSink;
using testing::RecordingStorage;

std::string WithLineFeeds(std::string_view text) {
  std::string result;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') continue;
    result += text[at];
  }
  return result;
}

bool SameOrigins(const LineOrigins& a, const LineOrigins& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t line = 0; line < a.size(); ++line) {
    const LineOrigin x = a[line];
    const LineOrigin y = b[line];
    if (std::memcmp(&x, &y, sizeof x) != 0) return false;
  }
  return true;
}

// Two data files: one as it should be, and one that mixes line ends, so that
// a misspelling of "hotel" runs over a bare LF ("hotle\nmotel->motle").
class LineBreakTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("tamberlo-line-break-" + std::to_string(::getpid()));
    for (const char* name : {"clean", "mixed"}) std::filesystem::create_directories(root_ / name);
    std::ofstream(root_ / "clean" / "Misspellings.text", std::ios::binary)
        << "Title\r\nhotel->hotle\r\nhotel->hottel\r\ncheep->cheap\r\n";
    std::ofstream(root_ / "mixed" / "Misspellings.text", std::ios::binary)
        << "Title\r\nhotel->hotle\nmotel->motle\r\n";
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::string Directory(const char* name) const { return (root_ / name).string() + "/"; }

  std::filesystem::path root_;
};

// `exact`: the path sizes its list exactly, so an LF list's room is smaller
// than the CR LF list's by just what the line ends save.
struct LineBreakCase {
  const char* name;
  ListRequest request;
  bool exact = true;
};

TEST_F(LineBreakTest, AnLfListIsTheCrLfListWithLineFeedsOnEveryPath) {
  const std::string seeds =
      "cheap hotel\r\nmotel near me\r\nbed and breakfast\r\nhostel downtown\r\ninn by the sea";
  const std::string ascii = "hotel boston\r\nroom\r\nCheap Inn";
  const std::string other = "caf\xC3\xA9 h\xC3\xB4tel\r\nna\xC3\xAFve room";
  const LineBreakCase cases[] = {
      {.name = "plain", .request = {.keywordsText = seeds}},
      {.name = "prefix and append, quoted and bracketed",
       .request = {.keywordsText = seeds,
                   .affixText = "boston\nnew york",
                   .quoted = true,
                   .bracketed = true}},
      {.name = "append only, bracketed",
       .request = {.keywordsText = seeds,
                   .affixText = "boston",
                   .affixMode = AppendOnly,
                   .bracketed = true}},
      // "x=" leaves "inn\r" (a CR at a line's end) and "hotel=" an empty line.
      {.name = "substitutions, one leaving a CR at a line's end, one an empty line",
       .request = {.keywordsText = "hotel\r\ninn\rx\r\nbig hotel room",
                   .substitutionsText = "x=\r\nhotel=\r\nroom=suite",
                   .quoted = true}},
      {.name = "misspellings, decorated",
       .request = {.keywordsText = "cheep hotel\r\nhotel boston",
                   .affixText = "downtown",
                   .quoted = true,
                   .bracketed = true,
                   .commonTypos = true,
                   .programDirectory = Directory("clean")}},
      {.name = "a misspelling holding a bare LF",
       .request = {.keywordsText = "cheap hotel\r\nbig motle\r\nhotel by the beach",
                   .commonTypos = true,
                   .programDirectory = Directory("mixed")}},
      // The blocks cannot find that misspelling's lines by their LFs.
      {.name = "a misspelling holding a bare LF, decorated",
       .request = {.keywordsText = "cheap hotel\r\nbig motle\r\nhotel by the beach",
                   .quoted = true,
                   .bracketed = true,
                   .commonTypos = true,
                   .programDirectory = Directory("mixed")},
       .exact = false},
      {.name = "all typos of ASCII lines", .request = {.keywordsText = ascii, .allTypos = true}},
      {.name = "all typos of ASCII lines, decorated as the pass goes",
       .request = {.keywordsText = ascii, .quoted = true, .bracketed = true, .allTypos = true}},
      {.name = "all typos of a working list under eight bytes, decorated after",
       .request = {.keywordsText = "ab", .quoted = true, .allTypos = true},
       .exact = false},
      {.name = "all typos of one-character lines, empty variants among them",
       .request = {.keywordsText = "b\r\na\r\n-", .bracketed = true, .allTypos = true},
       .exact = false},
      // The last variant, "a" without its only character, is trimmed away.
      {.name = "dropped characters alone, the last line empty",
       .request = {.keywordsText = "hotel\r\na", .typoKinds = {.dropped = true}},
       .exact = false},
      {.name = "all typos of other lines, through the duplicate table",
       .request = {.keywordsText = other, .quoted = true, .bracketed = true, .allTypos = true},
       .exact = false},
      {.name = "more kinds on another keyboard, the direct way",
       .request = {.keywordsText = ascii,
                   .bracketed = true,
                   .typoKinds = {.missingSpace = true, .insertedKey = true, .wrongVowel = true},
                   .keyboard = KeyboardLayout::GermanQwertz}},
      {.name = "more kinds on another keyboard, other lines",
       .request = {.keywordsText = other,
                   .quoted = true,
                   .allTypos = true,
                   .typoKinds = {.insertedKey = true, .wrongVowel = true},
                   .keyboard = KeyboardLayout::FrenchAzerty},
       .exact = false},
      {.name = "word groups mixed straight into the list",
       .request = {.groupTexts = {"cheap\n\nbudget", "hotel\nmotel", "boston\nnew york"},
                   .quoted = true,
                   .bracketed = true}},
      {.name = "word groups with substitutions and all typos",
       .request = {.substitutionsText = "motel=inn",
                   .groupTexts = {"cheap\n\nbudget", "hotel\nmotel"},
                   .quoted = true,
                   .allTypos = true}},
  };
  for (const LineBreakCase& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSink crLfSink;
    const BuildOutcome crLf = BuildList(c.request, crLfSink);
    ASSERT_TRUE(crLf.created);

    ListRequest request = c.request;
    request.lineBreak = LineBreak::Lf;
    RecordingSink lfSink;
    const BuildOutcome lf = BuildList(request, lfSink);
    EXPECT_EQ(lf.listText, WithLineFeeds(crLf.listText));
    EXPECT_EQ(lf.keywordCount, crLf.keywordCount);
    EXPECT_EQ(lfSink.messages, crLfSink.messages);

    // Into the host's room, asked for once and shrunk once, with origins.
    RecordingStorage crLfRoom, lfRoom;
    ListRequest crLfStored = c.request;
    crLfStored.storage = &crLfRoom;
    crLfStored.withOrigins = true;
    ListRequest lfStored = request;
    lfStored.storage = &lfRoom;
    lfStored.withOrigins = true;
    const BuildOutcome crLfWithOrigins = BuildList(crLfStored, crLfSink);
    const BuildOutcome lfWithOrigins = BuildList(lfStored, lfSink);
    ASSERT_TRUE(lfWithOrigins.created);
    EXPECT_EQ(lfRoom.allocations, 1);
    EXPECT_EQ(lfRoom.shrinks, 1);
    EXPECT_EQ(lfRoom.List(), lf.listText);
    EXPECT_EQ(lfWithOrigins.listBytes, lf.listText.size());
    EXPECT_EQ(lfWithOrigins.keywordCount, lf.keywordCount);
    EXPECT_TRUE(SameOrigins(lfWithOrigins.origins, crLfWithOrigins.origins));
    if (c.exact) {
      ASSERT_GT(crLf.listText.size(), 64U);  // beyond a string's own buffer and its doubling
      // Each CR LF list's line but the last loses its CR, and the trimmed
      // line end after the last is one byte shorter too.
      const std::size_t saved = crLf.listText.size() - lf.listText.size() + 1;
      EXPECT_EQ(lfRoom.room.size() + saved, crLfRoom.room.size());
    }
  }
}

}  // namespace
}  // namespace tamberlo

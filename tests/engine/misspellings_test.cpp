#include "engine/misspellings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/messages.h"
#include "engine/testing/one_shot.h"
#include "tests/engine/recording_sink.h"
#include "tests/reference/literal_misspellings.h"

namespace tamberlo {
namespace {

using namespace std::string_literals;
using Strings = std::vector<std::string>;
using testing::RecordingSink;

// LFs that do not end a CR LF, which a replacement may carry from D.
std::size_t CountBareLineFeeds(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) ++count;
  }
  return count;
}

Strings IndexReplacements(std::string_view dictionary, std::string_view word) {
  const MisspellingIndex index(dictionary, std::span(&word, 1));
  const auto found = index.Replacements(word);
  return {found.begin(), found.end()};
}

TEST(ExpandMisspellingsTest, ReplacesOneWordPerVariant) {
  const struct {
    std::string dictionary;
    std::string list;
    std::string expected;
  } cases[] = {
      {"\r\naccomodation->accommodation\r\n", "cheap accomodation london",
       "cheap accommodation london\r\n"},
      // The same pair read from right to left.
      {"\r\naccomodation->accommodation\r\n", "cheap accommodation london",
       "cheap accomodation london\r\n"},
      // No CR LF before the first line: only its right side can be found.
      {"hotle->hotel\r\n", "hotel rooms", "hotle rooms\r\n"},
      {"hotle->hotel\r\n", "hotle rooms", ""},
      // An empty replacement removes the word and keeps the spaces.
      {"\r\nabc->\r\n", "abc x", " x\r\n"},
      {"\r\nabc->\r\n", "x abc", "x \r\n"},
      {"\r\n->hotel\r\n", "hotel rooms", ""},
      // No CR LF after the last line: neither side can be found.
      {"\r\nhotle->hotel", "hotle rooms", ""},
      {"\r\nhotle->hotel", "hotel rooms", ""},
      {"title\nhotle->hotel\nfoo->bar\n", "hotle foo\nhotel bar", ""},
      // Word by word, left-side matches before right-side ones, in file order.
      {"\r\nhotel->hotle\r\nhotel->hotell\r\nhotl->hotel\r\n", "hotel hotel",
       "hotle hotel\r\nhotell hotel\r\nhotl hotel\r\nhotel hotle\r\nhotel hotell\r\nhotel "
       "hotl\r\n"},
      // A pair listed both ways gives both; nothing is de-duplicated.
      {"\r\na->b\r\nb->a\r\n", "a", "b\r\nb\r\n"},
      {"\r\nhotel->hotell\r\n", "Hotel deals", ""},
      {"\r\nhotle->hotel\r\n", "cheap  hotle  rooms", "cheap  hotel  rooms\r\n"},
      // Only the space separates words: a tab belongs to its word.
      {"\r\nhotle->hotel\r\n", "hotle\trooms", ""},
      {"\r\nhotle\trooms->hotel\r\n", "a hotle\trooms", "a hotel\r\n"},
      // Only single-word sides are ever found.
      {"\r\nalot->a lot\r\n", "alot of hotels", "a lot of hotels\r\n"},
      {"\r\nalot->a lot\r\n", "a lot", ""},
      {"\r\nhotle -> hotel\r\n", "hotle hotel", ""},
      // Lines come from the trimmed, non-blank lines of the list.
      {"\r\nhotle->hotel\r\n", "  hotle \r\n\r\n \t\ncheap hotle\n", "hotel\r\ncheap hotel\r\n"},
      {"\r\nhotle->hotel\r\n", "", ""},
      {"", "hotle", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.dictionary) + " " + ::testing::PrintToString(c.list));
    EXPECT_EQ(ExpandMisspellings(c.list, c.dictionary), c.expected);
    EXPECT_EQ(reference::LiteralExpandMisspellings(c.list, c.dictionary), c.expected);
  }
}

// Dictionaries where the line breaks and arrows do not make tidy pairs. The
// literal search loops must agree, which also checks the reference itself.
TEST(MisspellingIndexTest, FindsPairsThroughTheirLineBreaks) {
  const struct {
    std::string dictionary;
    std::string word;
    Strings expected;
  } cases[] = {
      // Arrows next to each other.
      {"\r\na->->b\r\n", "a", {"->b"}},
      {"\r\na->->b\r\n", "a->", {"b"}},
      {"\r\na->->b\r\n", "b", {"a->"}},
      {"\r\na->->b\r\n", "->b", {"a"}},
      {"\r\n->->\r\n", "->", {""}},
      {"\r\na-->b\r\n", "a-", {"b"}},
      {"\r\na-->b\r\n", "b", {"a-"}},
      {"\r\na-->b\r\n", "a", {}},
      // Several arrows on one line.
      {"\r\na->b->c\r\n", "a", {"b->c"}},
      {"\r\na->b->c\r\n", "a->b", {"c"}},
      {"\r\na->b->c\r\n", "c", {"a->b"}},
      {"\r\na->b->c\r\n", "b->c", {"a"}},
      {"\r\na->b->c\r\n", "b", {}},
      // A lone CR is not a line break.
      {"\r\nx\ry->z\r\n", "x\ry", {"z"}},
      {"\r\nx\ry->z\r\n", "y", {}},
      {"\r\nab->cd\r\r\n", "ab", {"cd\r"}},
      {"\r\nab->cd\r\r\n", "cd\r", {"ab"}},
      {"\r\nab->cd\r\r\n", "cd", {}},
      // A bare LF: the left replacement runs on to the next CR LF; the line
      // after it can still be found on its right side.
      {"\r\nab->c\nd\r\n", "ab", {"c\nd"}},
      {"\r\nab->c\nd\r\n", "d", {}},
      {"\r\nx\nab->cd\r\n", "ab", {}},
      {"\r\nx\nab->cd\r\n", "cd", {"ab"}},
      {"\r\nab->cd", "ab", {}},
      {"\r\nab->cd\nx\r\n", "cd", {}},
      {"\r\nab->cd\nx\r\n", "c", {}},
      // First and last lines.
      {"hotle->hotel\r\n", "hotel", {"hotle"}},
      {"hotle->hotel\r\n", "hotle", {}},
      {"\r\nfoo->bar\r\nhotle->hotel", "foo", {"bar"}},
      {"\r\nfoo->bar\r\nhotle->hotel", "bar", {"foo"}},
      {"\r\nfoo->bar\r\nhotle->hotel", "hotle", {}},
      {"\r\nfoo->bar\r\nhotle->hotel", "hotel", {}},
      // Left matches first, then right matches, each in file order.
      {"\r\nb->a\r\na->x\r\nc->a\r\na->y\r\n", "a", {"x", "y", "b", "c"}},
      // Nothing special about a NUL once it is inside D.
      {"\r\na\0b->c\r\n"s, "a\0b"s, {"c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.dictionary) + " " + ::testing::PrintToString(c.word));
    EXPECT_EQ(IndexReplacements(c.dictionary, c.word), c.expected);
    EXPECT_EQ(reference::LiteralReplacements(c.dictionary, c.word), c.expected);
  }
}

// Random dictionaries and lists made of a few short pieces, so that arrows,
// CR LFs, bare LFs, lone CRs, NULs, spaces, empty sides and words holding
// "->" meet often, and about a third of the lists find something.
class RandomCases {
 public:
  explicit RandomCases(unsigned seed) : engine_(seed) {}

  std::string Dictionary() {
    std::string text;
    for (std::size_t n = Below(7); n > 0; --n) text += Pick(kBreaks) + DictionaryLine();
    if (Below(3) != 0) text += Pick(kBreaks);
    return text;
  }

  std::string List() {
    std::string text;
    for (std::size_t n = 1 + Below(3); n > 0; --n) {
      for (std::size_t words = 1 + Below(3); words > 0; --words) {
        text += Pick(kWords);
        if (words > 1) text += Below(3) != 0 ? " " : "  ";
      }
      text += Pick(kBreaks);
    }
    return text;
  }

  std::size_t Below(std::size_t bound) {
    return std::uniform_int_distribution<std::size_t>(0, bound - 1)(engine_);
  }

 private:
  inline static const Strings kWords = {"a",   "b",    "ab",    "a",   "b", "", "a->",
                                        "->b", "a\rb", "a\0b"s, "a\t", ">", "-"};
  inline static const Strings kNoise = {"a", "->", "\r", "\n", " ", "\r\n", "-", ">", "\0"s};
  inline static const Strings kBreaks = {"\r\n", "\r\n", "\r\n", "\r\n", "\n", "\r", ""};

  const std::string& Pick(const Strings& from) { return from[Below(from.size())]; }

  std::string DictionaryLine() {
    std::string line;
    if (Below(4) == 0) {
      for (std::size_t n = Below(4); n > 0; --n) line += Pick(kNoise);
      return line;
    }
    line = Pick(kWords) + "->" + Pick(kWords);
    if (Below(4) == 0) line += "->" + Pick(kWords);
    if (Below(6) == 0) line += " " + Pick(kWords);
    return line;
  }

  std::mt19937 engine_;
};

TEST(MisspellingIndexTest, AgreesWithTheLiteralSearchOnRandomDictionaries) {
  RandomCases random(20261220);
  for (int round = 0; round < 5000; ++round) {
    const std::string dictionary = random.Dictionary();
    const std::string list = random.List();
    SCOPED_TRACE(::testing::PrintToString(dictionary) + " " + ::testing::PrintToString(list));
    const std::string expected = reference::LiteralExpandMisspellings(list, dictionary);
    ASSERT_EQ(ExpandMisspellings(list, dictionary), expected);
    const TextSize size = MisspellingPass(list, dictionary).Size();
    ASSERT_EQ(size.bytes, expected.size());
    ASSERT_EQ(size.lines,
              static_cast<std::size_t>(std::count(expected.begin(), expected.end(), '\n')) -
                  CountBareLineFeeds(expected));

    // Words cut out of D find the awkward keys the lists rarely make; they
    // share one index, so the pairs of one must not leak into another's.
    std::vector<std::string> words;
    for (int i = 0; i < 4 && !dictionary.empty(); ++i) {
      std::string word = dictionary.substr(random.Below(dictionary.size()), 1 + random.Below(6));
      // A word never holds a space or an LF.
      word = word.substr(0, word.find_first_of(" \n"));
      if (!word.empty()) words.push_back(word);
    }
    const std::vector<std::string_view> views(words.begin(), words.end());
    const MisspellingIndex index(dictionary, views);
    for (const std::string& word : words) {
      const auto found = index.Replacements(word);
      ASSERT_EQ(Strings(found.begin(), found.end()),
                reference::LiteralReplacements(dictionary, word))
          << "word " << ::testing::PrintToString(word);
    }
  }
}

class MakeCommonTyposTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "tamberlo-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  std::string ProgramDirectory() const { return directory_.string() + "/"; }
  std::string DataFile() const { return ProgramDirectory() + "Misspellings.text"; }

  void WriteDataFile(const std::string& bytes) const {
    std::ofstream out(DataFile(), std::ios::binary | std::ios::trunc);
    out << bytes;
  }

  std::filesystem::path directory_;
};

TEST_F(MakeCommonTyposTest, ReadsTheDataFileBesideTheProgram) {
  const struct {
    std::string file;
    std::string expected;
  } cases[] = {
      {"Misspellings\r\nhotle->hotel\r\nhotl->hotel\r\n", "hotle rooms\r\nhotl rooms\r\n"},
      {"", ""},
      {"\0\r\nhotel->hotle\r\n"s, ""},
      // D ends at its first NUL, taking the CR LF after it along.
      {"\r\nhotel->hotle\r\n\0\r\nhotel->hotl\r\n"s, "hotle rooms\r\n"},
      {"\r\nhotel->hotle\0\r\n"s, ""},
      {"title\nhotel->hotle\nhotel->hotl\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.file));
    WriteDataFile(c.file);
    RecordingSink sink;
    EXPECT_EQ(MakeCommonTypos("hotel rooms", ProgramDirectory(), sink), c.expected);
    EXPECT_TRUE(sink.messages.empty());
  }
}

TEST_F(MakeCommonTyposTest, ReadsTheFileAnewAtEveryCall) {
  RecordingSink sink;
  WriteDataFile("\r\nhotel->hotle\r\n");
  EXPECT_EQ(MakeCommonTypos("hotel", ProgramDirectory(), sink), "hotle\r\n");
  WriteDataFile("\r\nhotel->hotl\r\n");
  EXPECT_EQ(MakeCommonTypos("hotel", ProgramDirectory(), sink), "hotl\r\n");
  EXPECT_TRUE(sink.messages.empty());
}

TEST_F(MakeCommonTyposTest, AnUnreadableFileIsReportedOnceWithItsPath) {
  const std::string expectedMessage = testing::UnableToReadFileMessage(DataFile());
  {
    SCOPED_TRACE("missing");
    RecordingSink sink;
    EXPECT_EQ(MakeCommonTypos("hotel rooms\r\nhotle", ProgramDirectory(), sink), "");
    EXPECT_EQ(sink.messages, Strings{expectedMessage});
    EXPECT_FALSE(std::filesystem::exists(DataFile()));
  }
  {
    SCOPED_TRACE("a directory in its place");
    std::filesystem::create_directory(DataFile());
    RecordingSink sink;
    EXPECT_EQ(MakeCommonTypos("hotel rooms\r\nhotle", ProgramDirectory(), sink), "");
    EXPECT_EQ(sink.messages, Strings{expectedMessage});
  }
}

TEST_F(MakeCommonTyposTest, AFileThatIsNotUtf8IsReportedOnceAndNotUsed) {
  const struct {
    std::string name;
    std::string file;
    std::string expected = {};
    std::vector<std::string> messages = {};
  } cases[] = {
      {.name = "Latin-1 on a pair line",
       .file = "Misspellings\r\nhotel->h\xF4tel\r\nhotel->hotle\r\n",
       .messages = {InvalidUtf8FileMessage(DataFile(), 22)}},
      {.name = "a lone continuation byte in the title",
       .file = "Misspell\x80ings\r\nhotel->hotle\r\n",
       .messages = {InvalidUtf8FileMessage(DataFile(), 8)}},
      // Nothing after the first NUL is ever used, so it is not checked either.
      {.name = "bad bytes after a NUL",
       .file = "\r\nhotel->hotle\r\n\0\xFF\xFE"s,
       .expected = "hotle rooms\r\n"},
      {.name = "valid UTF-8 beyond ASCII",
       .file = "\r\nhotel->h\xC3\xB4tel\r\n",
       .expected = "h\xC3\xB4tel rooms\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteDataFile(c.file);
    RecordingSink sink;
    EXPECT_EQ(MakeCommonTypos("hotel rooms", ProgramDirectory(), sink), c.expected);
    EXPECT_EQ(sink.messages, c.messages);
  }
}

}  // namespace
}  // namespace tamberlo

#include "engine/typo_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "engine/testing/one_shot.h"
#include "engine/utf8.h"
#include "tests/reference/literal_typos.h"

namespace tamberlo {
namespace {

using Typos = std::vector<std::string>;

Typos Entries(const TypoList& list) {
  Typos entries;
  for (std::size_t i = 0; i < list.size(); ++i) entries.emplace_back(list[i]);
  return entries;
}

Typos TyposOf(std::string_view line) {
  TypoList list;
  GenerateTypos(line, list);
  return Entries(list);
}

TEST(TypoGeneratorTest, MakesEachKindOfTypoInOrder) {
  const struct {
    std::string line;
    Typos expected;
  } cases[] = {
      {"ab", {"zb", "sb", "wb", "qb", "av", "an", "ah", "ag", "b", "a", "ba", "aab", "abb"}},
      // the second "a" and "aaa" repeat, and the swap gives the base back
      {"aa", {"za", "sa", "wa", "qa", "az", "as", "aw", "aq", "a", "aaa"}},
      {"aaa",
       {"zaa", "saa", "waa", "qaa", "aza", "asa", "awa", "aqa", "aaz", "aas", "aaw", "aaq", "aa",
        "aaaa"}},
      {"x", {"z", "c", "d", "s", "", "xx"}},
      {"-", {"", "--"}},
      {"AB", {"zb", "sb", "wb", "qb", "av", "an", "ah", "ag", "b", "a", "ba", "aab", "abb"}},
      // multi-byte characters move as wholes and have no neighbours
      {"\xC3\xA9", {"", "\xC3\xA9\xC3\xA9"}},
      {"\xC3\x89", {"", "\xC3\xA9\xC3\xA9"}},
      {"\xE6\x97\xA5\xE6\x9C\xAC",
       {"\xE6\x9C\xAC", "\xE6\x97\xA5", "\xE6\x9C\xAC\xE6\x97\xA5",
        "\xE6\x97\xA5\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC\xE6\x9C\xAC"}},
      {"caf\xC3\xA9",
       {"xaf\xC3\xA9",
        "vaf\xC3\xA9",
        "faf\xC3\xA9",
        "daf\xC3\xA9",
        "czf\xC3\xA9",
        "csf\xC3\xA9",
        "cwf\xC3\xA9",
        "cqf\xC3\xA9",
        "cad\xC3\xA9",
        "cac\xC3\xA9",
        "cav\xC3\xA9",
        "cag\xC3\xA9",
        "cat\xC3\xA9",
        "car\xC3\xA9",
        "af\xC3\xA9",
        "cf\xC3\xA9",
        "ca\xC3\xA9",
        "caf",
        "acf\xC3\xA9",
        "cfa\xC3\xA9",
        "ca\xC3\xA9"
        "f",
        "ccaf\xC3\xA9",
        "caaf\xC3\xA9",
        "caff\xC3\xA9",
        "caf\xC3\xA9\xC3\xA9"}},
      // a stray byte is a character of its own
      {"a\x80",
       {"z\x80", "s\x80", "w\x80", "q\x80", "\x80", "a",
        "\x80"
        "a",
        "aa\x80", "a\x80\x80"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.line));
    EXPECT_EQ(TyposOf(c.line), c.expected);
  }
}

TEST(TypoGeneratorTest, VariantsAreLowerCaseAndNeverTheLineItself) {
  const Typos hotel = TyposOf("hotel");
  EXPECT_EQ(TyposOf("Hotel"), hotel);
  EXPECT_EQ(TyposOf("HOTEL"), hotel);
  EXPECT_EQ(std::count(hotel.begin(), hotel.end(), "hotel"), 0);
  for (const std::string& variant : TyposOf("New York HOTEL")) {
    SCOPED_TRACE(variant);
    EXPECT_TRUE(
        std::none_of(variant.begin(), variant.end(), [](char c) { return c >= 'A' && c <= 'Z'; }));
  }
}

TEST(TypoGeneratorTest, SpacesAreDroppedSwappedAndDoubled) {
  const Typos typos = TyposOf("new york");
  for (const std::string expected : {"newyork", "ne wyork", "new  york", "neww york"}) {
    SCOPED_TRACE(expected);
    EXPECT_EQ(std::count(typos.begin(), typos.end(), expected), 1);
  }
}

TEST(TypoGeneratorTest, NeverSplitsAMultiByteCharacter) {
  for (const std::string line : {"caf\xC3\xA9", "na\xC3\xAFve", "\xE6\x97\xA5\xE6\x9C\xAC",
                                 "\xC5\xB8vette", "z\xC3\xBCrich \xF0\x9F\x8F\xA8 hotel"}) {
    SCOPED_TRACE(line);
    for (const std::string& variant : TyposOf(line)) {
      SCOPED_TRACE(variant);
      EXPECT_EQ(FindInvalidUtf8(variant), std::string::npos);
    }
  }
}

TEST(TypoGeneratorTest, NeighbourTableIsSymmetricFreeOfRepeatsAndOwnKeys) {
  std::size_t keys = 0;
  for (std::size_t code = 0; code < kNeighbourKeys.size(); ++code) {
    const std::string_view neighbours = kNeighbourKeys[code];
    if (neighbours.empty()) continue;
    ++keys;
    const char key = static_cast<char>(code);
    SCOPED_TRACE(key);
    EXPECT_EQ(neighbours.find(key), std::string_view::npos);
    for (std::size_t i = 0; i < neighbours.size(); ++i) {
      SCOPED_TRACE(neighbours[i]);
      EXPECT_EQ(neighbours.find(neighbours[i], i + 1), std::string_view::npos);
      // Keys that touch are each other's neighbours.
      const std::string_view back = kNeighbourKeys[static_cast<unsigned char>(neighbours[i])];
      EXPECT_NE(back.find(key), std::string_view::npos);
    }
  }
  EXPECT_EQ(keys, 36u);
}

TEST(TypoGeneratorTest, AddTypoCandidateKeepsNewEntriesUpToTheCap) {
  TypoList list;
  list.StartLine("base");
  EXPECT_FALSE(AddTypoCandidate(list, "base", "base"));
  EXPECT_TRUE(AddTypoCandidate(list, "", "base"));
  EXPECT_FALSE(AddTypoCandidate(list, "", "base"));
  for (std::size_t i = 1; i < TypoList::kCapacity; ++i) {
    ASSERT_TRUE(AddTypoCandidate(list, std::to_string(i), "base"));
  }
  EXPECT_TRUE(list.full());
  EXPECT_FALSE(AddTypoCandidate(list, "new", "base"));
  EXPECT_EQ(list.size(), TypoList::kCapacity);
  EXPECT_EQ(list[0], "");
  EXPECT_EQ(list[4999], "4999");
  // a new line starts empty, and the old entries are no longer duplicates
  list.StartLine("other");
  EXPECT_EQ(list.size(), 0u);
  EXPECT_TRUE(AddTypoCandidate(list, "4999", "other"));
  // generated variants are found as duplicates of offered ones
  GenerateTypos("ab", list);
  EXPECT_FALSE(AddTypoCandidate(list, "ba", "ab"));
  EXPECT_TRUE(AddTypoCandidate(list, "abc", "ab"));
  EXPECT_EQ(list.size(), 14u);
}

TEST(TypoGeneratorTest, LongLineKeepsTheFirst5000InGenerationOrder) {
  // 800 characters offer 3040 neighbour, 800 dropped and 799 swapped
  // variants, so the cap falls in the doubled step.
  std::string line;
  for (int i = 0; i < 80; ++i) line += "Qwerty 9\xC3\xA9-";
  const Typos typos = TyposOf(line);
  EXPECT_EQ(typos.size(), TypoList::kCapacity);
  EXPECT_EQ(typos, reference::LiteralTypos(line));
}

TEST(TypoGeneratorTest, HundredThousandCharacterKeywords) {
  // "café " offers 14 neighbour variants per period of 5 characters
  // (6 bytes): the 5000th is the second neighbour of the "c" of period 357.
  std::string cafes;
  for (int i = 0; i < 20000; ++i) cafes += "caf\xC3\xA9 ";
  std::string last = cafes;
  last[357 * 6] = 'v';
  const std::string dashes(100000, '-');
  const struct {
    std::string name;
    std::string line;
    std::size_t size;
    std::string lastEntry;
  } cases[] = {
      {"cafes", cafes, 5000, last},
      // one run: a single dropped and a single doubled variant
      {"dashes", dashes, 2, std::string(100001, '-')},
  };
  TypoList list;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto start = std::chrono::steady_clock::now();
    GenerateTypos(c.line, list);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    RecordProperty(
        c.name + "_ms",
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
    ASSERT_EQ(list.size(), c.size);
    EXPECT_EQ(list[list.size() - 1], c.lastEntry);
  }
}

// Short random lines over a small alphabet, so that runs, repeated variants
// and stray bytes meet often.
std::string RandomLine(std::mt19937& random) {
  static const std::string kPieces[] = {
      "a",    "b",        "q",        "A",        "1",        " ",
      "-",    "\xC3\xA9", "\xC3\x89", "\xC5\xB8", "\xC3\xBF", "\xE6\x97\xA5",
      "\x80", "\xC3",     "\xE6\x97", "\xF0\x9F", "\x98\x80", "\xED\xA0\x80"};
  std::uniform_int_distribution<std::size_t> length(0, 10);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
  std::bernoulli_distribution repeat(0.3);
  std::string line;
  std::size_t last = 0;
  for (std::size_t n = length(random); n > 0; --n) {
    if (line.empty() || !repeat(random)) last = piece(random);
    line += kPieces[last];
  }
  return line;
}

TEST(TypoGeneratorTest, MatchesTheLiteralGeneratorOnRandomLines) {
  std::mt19937 random(20240611);
  TypoList list;  // reused, as the program reuses its store
  for (int i = 0; i < 3000; ++i) {
    const std::string line = RandomLine(random);
    SCOPED_TRACE(testing::PrintToString(line));
    GenerateTypos(line, list);
    ASSERT_EQ(Entries(list), reference::LiteralTypos(line));
  }
}

TEST(MakeAllTyposTest, EmitsEachLinesGroupInOrder) {
  const struct {
    std::string list;
    std::string expected;
  } cases[] = {
      {"", ""},
      {" \r\n\t\r\n\r\n", ""},
      {"x\r\n-\r\n", "z\r\nc\r\nd\r\ns\r\n\r\nxx\r\n\r\n--\r\n"},
      // lines are trimmed; bare LF separates lines too
      {"  -  \n\r\n x", "\r\n--\r\nz\r\nc\r\nd\r\ns\r\n\r\nxx\r\n"},
      // groups are not compared with each other or with the list
      {"-\r\n-\r\n--\r\n", "\r\n--\r\n\r\n--\r\n-\r\n---\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.list));
    EXPECT_EQ(MakeAllTypos(c.list), c.expected);
  }
}

TEST(MakeAllTyposTest, MatchesTheLiteralPassOnARandomList) {
  std::mt19937 random(7);
  std::string list;
  for (int i = 0; i < 500; ++i) list += RandomLine(random) + (i % 3 == 0 ? "\n" : "\r\n");
  list += "Hotel\r\nhotel\r\n  caf\xC3\xA9  \r\n";
  const std::string expected = reference::LiteralMakeAllTypos(list);
  EXPECT_EQ(MakeAllTypos(list), expected);

  // Into a string that already holds text, as the build writes it.
  const AllTyposPass pass(list);
  ListText out = "working list\r\n";
  const TextSize written = pass.AppendTo(out);
  EXPECT_EQ(std::string_view(out), "working list\r\n" + expected);
  EXPECT_EQ(written.bytes, expected.size());
  EXPECT_EQ(written.lines,
            static_cast<std::size_t>(std::count(expected.begin(), expected.end(), '\n')));
  EXPECT_GE(pass.Bound().bytes, written.bytes);
  EXPECT_GE(pass.Bound().lines, written.lines);
}

// ASCII lines take the pass's fast path, which skips the duplicate table, so
// they get a comparison of their own: runs, capitals, keys without
// neighbours, control bytes, and lines long enough to reach the cap.
TEST(MakeAllTyposTest, MatchesTheLiteralPassOnRandomAsciiLists) {
  const std::string kAlphabet = "aaqwsAQ12 -.\tx\x01";
  std::mt19937 random(11);
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  std::bernoulli_distribution repeat(0.35);
  std::uniform_int_distribution<std::size_t> length(0, 12);
  for (int round = 0; round < 40; ++round) {
    std::string list;
    for (int i = 0; i < 60; ++i) {
      // Now and then a first line long enough to pass the cap.
      const std::size_t n = i == 0 && round % 10 == 0 ? 700 : length(random);
      char last = 'a';
      for (std::size_t k = 0; k < n; ++k) {
        if (k == 0 || !repeat(random)) last = kAlphabet[pick(random)];
        list += last;
      }
      list += i % 4 == 0 ? "\n" : "\r\n";
    }
    SCOPED_TRACE(round);
    ASSERT_EQ(MakeAllTypos(list), reference::LiteralMakeAllTypos(list));
  }
}

// Regressions, a row each.
TEST(TypoGeneratorFormerBugs, OutputNeverGrowsPastItsReserve) {
  // The block that the writer grows by once ran past the reserved capacity
  // near the end of the pass, which copied the whole result.
  std::string manyLines;
  for (int i = 0; i < 400; ++i) manyLines += "cheap hotels " + std::to_string(i) + "\r\n";
  const struct {
    std::string name;
    std::string list;
  } cases[] = {
      {"short ASCII lines", manyLines},
      {"a long ASCII line", std::string(1'000, 'q') + "\r\nx\r\n"},
      {"non-ASCII lines", manyLines + "caf\xC3\xA9\r\n" + std::string(300, 'w') + "\xC3\xA9\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const AllTyposPass pass(c.list);
    ListText out;
    out.reserve(pass.Bound().bytes);
    const char* const reserved = out.data();
    const std::size_t capacity = out.capacity();
    pass.AppendTo(out);
    EXPECT_EQ(out.data(), reserved);
    EXPECT_EQ(out.capacity(), capacity);
    EXPECT_EQ(std::string_view(out), reference::LiteralMakeAllTypos(c.list));
  }
}

}  // namespace
}  // namespace tamberlo

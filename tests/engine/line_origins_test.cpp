// BuildList's line origins: one per line of the list, and each says truly
// where its line comes from.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/list_builder.h"
#include "tests/engine/recording_sink.h"

namespace tamberlo {
namespace {

using testing::RecordingSink;

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  if (text.empty()) return lines;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return lines;
    start = end + 2;
  }
}

std::string Composed(const BuildOutcome& outcome, const LineOrigin& origin) {
  const std::string& seed = outcome.seeds[origin.seed];
  if (origin.side == AffixSide::None) return seed;
  const std::string& word = outcome.affixWords[origin.word];
  return origin.side == AffixSide::Before ? word + " " + seed : seed + " " + word;
}

std::string Decorated(std::string_view line, LineMatch match) {
  if (match == LineMatch::Phrase) return "\"" + std::string(line) + "\"";
  if (match == LineMatch::Exact) return "[" + std::string(line) + "]";
  return std::string(line);
}

// A one-keystroke typo of `line` keeps all of it but a character or two
// (a few bytes, for one that is not ASCII).
bool NearlyTheSame(std::string_view typo, std::string_view line) {
  std::size_t prefix = 0;
  while (prefix < typo.size() && prefix < line.size() && typo[prefix] == line[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (suffix < typo.size() - prefix && suffix < line.size() - prefix &&
         typo[typo.size() - 1 - suffix] == line[line.size() - 1 - suffix]) {
    ++suffix;
  }
  return prefix + suffix + 4 >= std::max(typo.size(), line.size());
}

// Each line is its origin's composition (as built), changed by a
// substitution, or a variant of a line before it; the blocks repeat the
// plain lines in order.
void ExpectOriginsDescribe(const BuildOutcome& outcome) {
  const std::vector<std::string_view> lines = Lines(outcome.listText);
  ASSERT_EQ(outcome.origins.size(), lines.size());
  std::size_t plain = 0;
  while (plain < lines.size() && outcome.origins[plain].match == LineMatch::Broad) ++plain;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "line " << i << ": " << lines[i]);
    const LineOrigin origin = outcome.origins[i];
    if (origin.match != LineMatch::Broad) {
      const std::size_t source = i % plain;
      EXPECT_EQ(lines[i], Decorated(lines[source], origin.match));
      LineOrigin broad = origin;
      broad.match = LineMatch::Broad;
      EXPECT_EQ(broad.seed, outcome.origins[source].seed);
      EXPECT_EQ(broad.word, outcome.origins[source].word);
      EXPECT_EQ(broad.kind, outcome.origins[source].kind);
      continue;
    }
    const std::string composed = Composed(outcome, origin);
    if (origin.kind == LineKind::AsBuilt) {
      EXPECT_EQ(lines[i], composed);
    } else {
      EXPECT_NE(lines[i], composed);
    }
    if (origin.kind == LineKind::Typo) {
      EXPECT_TRUE(NearlyTheSame(lines[i], composed)) << composed;
    }
  }
}

struct OriginCase {
  std::string_view name;
  ListRequest request;
};

TEST(LineOriginsTest, OnePerLineSayingWhereItComesFrom) {
  const OriginCase cases[] = {
      {.name = "seeds alone", .request = {.keywordsText = "hotel\ninn"}},
      {.name = "prefix and append, both blocks",
       .request = {.keywordsText = "hotel\ninn",
                   .affixText = "cheap\nNew York",
                   .quoted = true,
                   .bracketed = true}},
      {.name = "prefix only, a substitution",
       .request = {.keywordsText = "hotel\ninn",
                   .affixText = "cheap",
                   .substitutionsText = "hotel=motel",
                   .affixMode = PrefixOnly,
                   .bracketed = true}},
      {.name = "all typos, decorated as they go",
       .request = {.keywordsText = "hotel\ninn",
                   .affixText = "cheap",
                   .affixMode = AppendOnly,
                   .quoted = true,
                   .allTypos = true}},
      {.name = "all typos of a line that is not ASCII",
       .request = {.keywordsText = "h\xC3\xB4tel", .bracketed = true, .allTypos = true}},
      {.name = "all typos ending in an empty line the trim removes",
       .request = {.keywordsText = "ab\nx", .allTypos = true}},
  };
  for (const OriginCase& c : cases) {
    SCOPED_TRACE(c.name);
    ListRequest request = c.request;
    request.withOrigins = true;
    RecordingSink sink;
    const BuildOutcome outcome = BuildList(request, sink);
    ASSERT_TRUE(outcome.created);
    ExpectOriginsDescribe(outcome);
    // Asking for origins changes nothing in the list.
    request.withOrigins = false;
    EXPECT_EQ(BuildList(request, sink).listText, outcome.listText);
  }
}

TEST(LineOriginsTest, ExactOriginsOfASmallList) {
  ListRequest request{.keywordsText = "hotel",
                      .affixText = "cheap",
                      .substitutionsText = "hotel=inn",
                      .quoted = true,
                      .withOrigins = true};
  RecordingSink sink;
  const BuildOutcome outcome = BuildList(request, sink);
  // hotel, cheap hotel, hotel cheap, inn, cheap inn, inn cheap, then quoted.
  using enum AffixSide;
  const std::vector<std::pair<AffixSide, LineKind>> plain = {
      {None, LineKind::AsBuilt},        {Before, LineKind::AsBuilt},
      {After, LineKind::AsBuilt},       {None, LineKind::Substitution},
      {Before, LineKind::Substitution}, {After, LineKind::Substitution}};
  ASSERT_EQ(outcome.origins.size(), 2 * plain.size());
  for (std::size_t i = 0; i < outcome.origins.size(); ++i) {
    SCOPED_TRACE(i);
    const LineOrigin origin = outcome.origins[i];
    EXPECT_EQ(origin.side, plain[i % plain.size()].first);
    EXPECT_EQ(origin.kind, plain[i % plain.size()].second);
    EXPECT_EQ(origin.word, origin.side == None ? kNoAffixWord : 0);
    EXPECT_EQ(origin.match, i < plain.size() ? LineMatch::Broad : LineMatch::Phrase);
  }
  EXPECT_EQ(outcome.seeds, std::vector<std::string>{"hotel"});
  EXPECT_EQ(outcome.affixWords, std::vector<std::string>{"cheap"});
}

// Read in any order, the origins are the same as read in list order.
TEST(LineOriginsTest, ReadBackwardsOrAtRandomTheSame) {
  RecordingSink sink;
  const BuildOutcome outcome = BuildList({.keywordsText = "hotel\nab\ninn",
                                          .affixText = "x",
                                          .quoted = true,
                                          .allTypos = true,
                                          .withOrigins = true},
                                         sink);
  const std::size_t lines = outcome.origins.size();
  std::vector<std::pair<std::uint16_t, std::uint16_t>> forwards;
  for (std::size_t i = 0; i < lines; ++i) {
    forwards.emplace_back(outcome.origins[i].seed, outcome.origins[i].word);
  }
  for (std::size_t i = lines; i-- > 0;) {
    ASSERT_EQ(forwards[i], std::pair(outcome.origins[i].seed, outcome.origins[i].word)) << i;
  }
  for (std::size_t i = 0, step = 0; step < lines; ++step, i = (i + 7919) % lines) {
    ASSERT_EQ(forwards[i], std::pair(outcome.origins[i].seed, outcome.origins[i].word)) << i;
  }
}

TEST(LineOriginsTest, MisspellingsComeFromTheirLine) {
  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() / ("tamberlo-origins-" + std::to_string(::getpid()));
  std::filesystem::create_directories(directory);
  std::ofstream(directory / "Misspellings.text", std::ios::binary) << "Title\r\nhotle->hotel\r\n";
  const ListRequest request{.keywordsText = "hotel\ninn\nhotel inn",
                            .commonTypos = true,
                            .programDirectory = directory.string() + "/",
                            .withOrigins = true};
  RecordingSink sink;
  const BuildOutcome outcome = BuildList(request, sink);
  std::filesystem::remove_all(directory);
  ASSERT_EQ(outcome.listText, "hotel\r\ninn\r\nhotel inn\r\nhotle\r\nhotle inn");
  ExpectOriginsDescribe(outcome);
  std::vector<std::pair<std::uint16_t, LineKind>> origins;
  for (std::size_t i = 0; i < outcome.origins.size(); ++i) {
    origins.emplace_back(outcome.origins[i].seed, outcome.origins[i].kind);
  }
  const std::vector<std::pair<std::uint16_t, LineKind>> expected = {{0, LineKind::AsBuilt},
                                                                    {1, LineKind::AsBuilt},
                                                                    {2, LineKind::AsBuilt},
                                                                    {0, LineKind::Misspelling},
                                                                    {2, LineKind::Misspelling}};
  EXPECT_EQ(origins, expected);
}

}  // namespace
}  // namespace tamberlo

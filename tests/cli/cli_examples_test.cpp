// The documented examples of the list engine, reproduced through the command
// line: texts in files, options as flags, the exact bytes that come out.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/messages.h"
#include "tests/cli/cli_test_support.h"

namespace tamberlo::cli_testing {
namespace {

struct ExampleCase {
  const char* name;
  std::string keywords;
  std::string affix;
  std::string substitutions;
  std::vector<std::string> flags;
  std::optional<std::string> dictionary;  // "Misspellings.text" in {dir}/data/, if any
  int exitCode;
  std::optional<std::string> out;  // unchecked when absent (long lists)
  std::string err;                 // "{dir}" expanded
};

std::string Line(std::string_view text) { return std::string(text) + "\n"; }

// "<prefix>1\n<prefix>2\n..." with `count` lines.
std::string Numbered(std::string_view prefix, int count, std::string_view suffix = "") {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    text.append(prefix).append(std::to_string(i)).append(suffix).append("\n");
  }
  return text;
}

CliResult RunExample(const ExampleCase& row, const TempDir& dir) {
  dir.Write("k.txt", row.keywords);
  dir.Write("a.txt", row.affix);
  dir.Write("s.txt", row.substitutions);
  if (row.dictionary) dir.Write("data/Misspellings.text", *row.dictionary);
  std::vector<std::string> args{"--keywords",      "{dir}/k.txt", "--affix",    "{dir}/a.txt",
                                "--substitutions", "{dir}/s.txt", "--data-dir", "{dir}/data"};
  args.insert(args.end(), row.flags.begin(), row.flags.end());
  return RunCli(args, dir.path());
}

void CheckExamples(const std::vector<ExampleCase>& cases) {
  for (const ExampleCase& row : cases) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    const CliResult result = RunExample(row, dir);
    EXPECT_EQ(result.exitCode, row.exitCode);
    if (row.out) {
      EXPECT_EQ(result.out, *row.out);
    } else if (row.exitCode != 0) {
      EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(result.err, Expand(row.err, dir.path()));
  }
}

const std::vector<std::string> kQuoted = {"--quoted"};
const std::vector<std::string> kAllTypos = {"--all-typos"};
const std::vector<std::string> kCommonTypos = {"--common-typos"};

TEST(CliExamples, Pipeline) {
  CheckExamples({
      {"plain list", "a\r\nb", "", "", {}, {}, 0, "a\r\nb", ""},
      {"both match types",
       "a\r\nb",
       "",
       "",
       {"--quoted", "--bracketed"},
       {},
       0,
       "a\r\nb\r\n\"a\"\r\n\"b\"\r\n[a]\r\n[b]",
       ""},
      {"both typo options: only all typos, the data file not read",
       "ab",
       "",
       "",
       {"--common-typos", "--all-typos"},
       {},
       0,
       "ab\r\nzb\r\nsb\r\nwb\r\nqb\r\nav\r\nan\r\nah\r\nag\r\nb\r\na\r\nba\r\naab\r\nabb",
       ""},
      {"empty rewritten line, phrase match",
       "hotel",
       "",
       "hotel=",
       kQuoted,
       {},
       0,
       "hotel\r\n\r\n\"hotel\"\r\n\"\"",
       ""},
      {"bad substitution line: message, list created",
       "hotel",
       "",
       "hotel inn",
       {},
       {},
       0,
       "hotel",
       Line(SubstituteLineNoEqualsMessage("hotel inn"))},
      {"empty keywords stop before the other texts are looked at",
       "",
       Numbered("w", 121),
       "no equals",
       {},
       {},
       1,
       {},
       Line(kNoKeywordsMessage)},
  });
}

TEST(CliExamples, InputTexts) {
  CheckExamples({
      {"120 keywords with blank lines between",
       Numbered("k", 120, "\n\n"),
       "",
       "",
       {},
       {},
       0,
       {},
       ""},
      {"121 keywords", Numbered("k", 121), "", "", {}, {}, 1, {}, Line(kTooManyKeywordsMessage)},
      {"121 affix words",
       "hotel",
       Numbered("w", 121),
       "",
       {},
       {},
       1,
       {},
       Line(kTooManyAffixWordsMessage)},
      {"121 substitutions",
       "hotel",
       "",
       Numbered("x", 121, "=y"),
       {},
       {},
       1,
       {},
       Line(kTooManySubstitutionsMessage)},
      {"121 substitution lines, one without =",
       "hotel",
       "",
       Numbered("x", 120, "=y") + "no equals\n",
       {},
       {},
       0,
       "hotel",
       Line(SubstituteLineNoEqualsMessage("no equals"))},
      {"blank lines and surrounding blanks",
       "  hotels  \r\n\r\n\ncheap hotels\r\n",
       "",
       "",
       {},
       {},
       0,
       "hotels\r\ncheap hotels",
       ""},
      {"spaces around =", "colour", "", "colour = color", {}, {}, 0, "colour\r\ncolor", ""},
      {"second = stays in to", "a", "", "a==b", {}, {}, 0, "a\r\n=b", ""},
      {"empty from changes nothing", "x", "", "=x", {}, {}, 0, "x", ""},
      {"empty to", "x y", "", "x=", kQuoted, {}, 0, "x y\r\n y\r\n\"x y\"\r\n\" y\"", ""},
      {"only blanks: no keywords", "  \r\n \n\t", "", "", {}, {}, 1, {}, Line(kNoKeywordsMessage)},
      {"repeated lines all count", "hotel\r\nhotel", "", "", {}, {}, 0, "hotel\r\nhotel", ""},
  });
}

TEST(CliExamples, Combinations) {
  const std::string tooMany = Line(kTooManyPermutationsMessage);
  CheckExamples({
      {"prefix and append",
       "hotel",
       "cheap",
       "",
       {"--mode", "both"},
       {},
       0,
       "hotel\r\ncheap hotel\r\nhotel cheap",
       ""},
      {"prefix only",
       "hotel",
       "cheap",
       "",
       {"--mode", "prefix"},
       {},
       0,
       "hotel\r\ncheap hotel",
       ""},
      {"append only",
       "hotel",
       "cheap",
       "",
       {"--mode", "append"},
       {},
       0,
       "hotel\r\nhotel cheap",
       ""},
      {"substituted lines follow, unchanged ones not repeated",
       "hotel\r\nmotel",
       "cheap",
       "hotel=inn",
       {"--mode", "prefix"},
       {},
       0,
       "hotel\r\nmotel\r\ncheap hotel\r\ncheap motel\r\ninn\r\ncheap inn",
       ""},
      {"a substitution across the space",
       "hotel",
       "cheap",
       "cheap hotel=budget inn",
       {"--mode", "prefix"},
       {},
       0,
       "hotel\r\ncheap hotel\r\nbudget inn",
       ""},
      {"100 x 10 x 10 permutations refused",
       Numbered("k", 100),
       Numbered("w", 9),
       Numbered("x", 9, "=y"),
       {},
       {},
       1,
       {},
       tooMany},
      {"99 x 10 x 10 permutations pass",
       Numbered("k", 99),
       Numbered("w", 9),
       Numbered("x", 9, "=y"),
       {},
       {},
       0,
       {},
       ""},
      {"= lines count towards the product",
       Numbered("k", 100),
       Numbered("w", 9),
       "=\n=\n=\n=\n=\n=\n=\n=\n=\n",
       {},
       {},
       1,
       {},
       tooMany},
      {"no affix words whatever the mode", "hotel", "", "", {"--mode", "both"}, {}, 0, "hotel", ""},
      {"trailing space kept inside the list",
       "cheap hotel",
       "",
       "hotel=",
       kQuoted,
       {},
       0,
       "cheap hotel\r\ncheap \r\n\"cheap hotel\"\r\n\"cheap \"",
       ""},
      {"empty line from a whole-line substitution",
       "hotel",
       "",
       "hotel=",
       {"--bracketed"},
       {},
       0,
       "hotel\r\n\r\n[hotel]\r\n[]",
       ""},
      {"inserted text is not searched again", "a", "", "a=aa", {}, {}, 0, "a\r\naa", ""},
      {"matches do not overlap", "aaa", "", "aa=b", {}, {}, 0, "aaa\r\nba", ""},
  });
}

TEST(CliExamples, KeyboardTypos) {
  CheckExamples({
      {"ab",
       "ab",
       "",
       "",
       kAllTypos,
       {},
       0,
       "ab\r\nzb\r\nsb\r\nwb\r\nqb\r\nav\r\nan\r\nah\r\nag\r\nb\r\na\r\nba\r\naab\r\nabb",
       ""},
      {"aa",
       "aa",
       "",
       "",
       kAllTypos,
       {},
       0,
       "aa\r\nza\r\nsa\r\nwa\r\nqa\r\naz\r\nas\r\naw\r\naq\r\na\r\naaa",
       ""},
      {"aaa",
       "aaa",
       "",
       "",
       kAllTypos,
       {},
       0,
       "aaa\r\nzaa\r\nsaa\r\nwaa\r\nqaa\r\naza\r\nasa\r\nawa\r\naqa\r\naaz\r\naas\r\naaw\r\naaq\r\n"
       "aa\r\naaaa",
       ""},
      {"one character: the empty variant is a blank line",
       "x",
       "",
       "",
       kAllTypos,
       {},
       0,
       "x\r\nz\r\nc\r\nd\r\ns\r\n\r\nxx",
       ""},
      {"one character without neighbours", "-", "", "", kAllTypos, {}, 0, "-\r\n\r\n--", ""},
      {"capitals give the lower-case variants",
       "Ab",
       "",
       "",
       kAllTypos,
       {},
       0,
       "Ab\r\nzb\r\nsb\r\nwb\r\nqb\r\nav\r\nan\r\nah\r\nag\r\nb\r\na\r\nba\r\naab\r\nabb",
       ""},
      {"typo lines are decorated too",
       "ab",
       "",
       "",
       {"--all-typos", "--quoted"},
       {},
       0,
       "ab\r\nzb\r\nsb\r\nwb\r\nqb\r\nav\r\nan\r\nah\r\nag\r\nb\r\na\r\nba\r\naab\r\nabb\r\n"
       "\"ab\"\r\n\"zb\"\r\n\"sb\"\r\n\"wb\"\r\n\"qb\"\r\n\"av\"\r\n\"an\"\r\n\"ah\"\r\n\"ag\"\r\n"
       "\"b\"\r\n\"a\"\r\n\"ba\"\r\n\"aab\"\r\n\"abb\"",
       ""},
  });
}

TEST(CliExamples, KeyboardTyposOfLongerLines) {
  TempDir dir;
  // "new york": the space is dropped, swapped and doubled like any character.
  ExampleCase row{"new york", "new york", "", "", kAllTypos, {}, 0, {}, ""};
  const std::string list = RunExample(row, dir).out + "\r\n";
  for (const char* variant : {"\r\nnewyork\r\n", "\r\nne wyork\r\n", "\r\nnew  york\r\n"}) {
    EXPECT_NE(list.find(variant), std::string::npos) << variant;
  }
  // A line long enough for more than 5000 variants keeps 5000 of them.
  row.keywords = std::string(600, 'q') + std::string(600, 'w');
  const CliResult capped = RunExample(row, dir);
  EXPECT_EQ(capped.exitCode, 0);
  std::size_t lines = 1;
  for (std::size_t at = capped.out.find("\r\n"); at != std::string::npos;
       at = capped.out.find("\r\n", at + 2)) {
    ++lines;
  }
  EXPECT_EQ(lines, 1U + 5000U);
}

TEST(CliExamples, Misspellings) {
  const std::string accommodation = "\r\naccomodation->accommodation\r\n";
  const std::string sixPairs = "\r\nhotel->hotle\r\nhotel->hotell\r\nhotl->hotel\r\n";
  CheckExamples({
      {"left side", "cheap accomodation london", "", "", kCommonTypos, accommodation, 0,
       "cheap accomodation london\r\ncheap accommodation london", ""},
      {"right side", "cheap accommodation london", "", "", kCommonTypos, accommodation, 0,
       "cheap accommodation london\r\ncheap accomodation london", ""},
      {"pair on the first line: right side only", "hotel rooms\r\nhotle rooms", "", "",
       kCommonTypos, std::string("hotle->hotel\r\n"), 0,
       "hotel rooms\r\nhotle rooms\r\nhotle rooms", ""},
      {"nothing after the arrow: the word goes, the spaces stay", "x abc\r\nabc x", "", "",
       kCommonTypos, std::string("\r\nabc->\r\n"), 0, "x abc\r\nabc x\r\nx \r\n x", ""},
      {"nothing before the arrow", "hotel rooms", "", "", kCommonTypos,
       std::string("\r\n->hotel\r\n"), 0, "hotel rooms", ""},
      {"no CR LF at the end", "hotle rooms\r\nhotel rooms", "", "", kCommonTypos,
       std::string("\r\nhotle->hotel"), 0, "hotle rooms\r\nhotel rooms", ""},
      {"bare LF line ends", "hotle rooms\r\nhotel rooms", "", "", kCommonTypos,
       std::string("\nhotle->hotel\n"), 0, "hotle rooms\r\nhotel rooms", ""},
      {"every pair of every word, in order", "hotel hotel", "", "", kCommonTypos, sixPairs, 0,
       "hotel hotel\r\nhotle hotel\r\nhotell hotel\r\nhotl hotel\r\nhotel hotle\r\nhotel "
       "hotell\r\nhotel hotl",
       ""},
      {"case-sensitive", "Hotel deals", "", "", kCommonTypos, std::string("\r\nhotel->hotell\r\n"),
       0, "Hotel deals", ""},
      {"two spaces kept", "cheap  hotle", "", "", kCommonTypos, std::string("\r\nhotle->hotel\r\n"),
       0, "cheap  hotle\r\ncheap  hotel", ""},
      {"misspelled lines are decorated",
       "hotle",
       "",
       "",
       {"--common-typos", "--bracketed"},
       std::string("\r\nhotle->hotel\r\n"),
       0,
       "hotle\r\nhotel\r\n[hotle]\r\n[hotel]",
       ""},
      {"empty file adds nothing, silently", "hotel", "", "", kCommonTypos, std::string(), 0,
       "hotel", ""},
      {"NUL in the first byte adds nothing", "hotle", "", "", kCommonTypos,
       std::string("\0\r\nhotle->hotel\r\n", 17), 0, "hotle", ""},
      {"data file absent: message, list created",
       "hotel",
       "",
       "",
       kCommonTypos,
       {},
       0,
       "hotel",
       "Unable to read file: {dir}/data/Misspellings.text\n"},
  });
}

}  // namespace
}  // namespace tamberlo::cli_testing

// The documented examples of the list engine, reproduced through the command
// line: texts in files, options as flags, the exact bytes that come out.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/list_builder.h"
#include "engine/messages.h"
#include "tests/cli/cli_test_support.h"
#include "tests/engine/recording_sink.h"

namespace tamberlo::cli_testing {
namespace {

using testing::RecordingSink;

// The defaults are part of the expectation: a row that sets no exitCode, out or err asserts exit
// code 0, empty standard output and empty standard error, so an unexpected message fails a row
// that doesn't mention err. Rows use designated initializers, which C++ accepts only in
// declaration order; a new field has to be placed with that in mind.
struct ExampleCase {
  const char* name = "";
  std::string keywords = {};
  std::string affix = {};
  std::string substitutions = {};
  std::vector<std::string> flags = {};
  // Unset and empty differ: unset leaves the file uncreated, which should produce the "Unable to
  // read file" message, while an empty string creates a zero-length file, which should add nothing
  // silently.
  std::optional<std::string> dictionary = {};  // "Misspellings.text" in {dir}/data/, if any
  int exitCode = 0;
  std::string out = {};  // what standard output gets; nothing when the build stops
  std::string err = {};  // "{dir}" expanded
};

// Messages are compared as whole output, so the newline that ends them on standard error has to be
// part of the expected text.
std::string Line(std::string_view text) { return std::string(text) + "\n"; }

// "<prefix>1\n<prefix>2\n..." with `count` lines.
std::string Numbered(std::string_view prefix, int count, std::string_view suffix = "") {
  // Counting starts at 1 and includes `count`, so Numbered("x", 2, "=y") gives "x1=y\nx2=y\n". The
  // suffix goes before the newline; a suffix of "\n\n" therefore leaves two blank lines after each
  // entry.
  std::string text;
  for (int i = 1; i <= count; ++i) {
    text.append(prefix).append(std::to_string(i)).append(suffix).append("\n");
  }
  return text;
}

// Runs one row through the command line inside a directory the caller owns, so a caller may run
// several rows in one directory or use the directory before the run. Only the inputs and flags of
// the row are used here; comparing the result with exitCode, out and err is left to the caller.
CliResult RunExample(const ExampleCase& row, const TempDir& dir) {
  dir.Write("k.txt", row.keywords);
  dir.Write("a.txt", row.affix);
  dir.Write("s.txt", row.substitutions);
  // Skipping the write, rather than writing an empty file, is what lets a row test a missing data
  // file.
  if (row.dictionary) dir.Write("data/Misspellings.text", *row.dictionary);
  // The three text files are passed even when their text is empty, so rows without affix words or
  // substitutions also cover empty input files. The {dir} placeholders stay in the arguments, and
  // the directory's path is handed to RunCli beside them.
  std::vector<std::string> args{"--keywords",      "{dir}/k.txt", "--affix",    "{dir}/a.txt",
                                "--substitutions", "{dir}/s.txt", "--data-dir", "{dir}/data"};
  args.insert(args.end(), row.flags.begin(), row.flags.end());
  return RunCli(args, dir.path());
}

// Checks exit code, standard output and standard error exactly. EXPECT rather than ASSERT lets the
// remaining checks and rows run after a mismatch, and the trace puts the row's name in the failure
// report.
void CheckExamples(const std::vector<ExampleCase>& cases) {
  for (const ExampleCase& row : cases) {
    SCOPED_TRACE(row.name);
    // A new directory per row keeps one row's data file from being found by a later row that
    // expects it to be absent.
    TempDir dir;
    const CliResult result = RunExample(row, dir);
    EXPECT_EQ(result.exitCode, row.exitCode);
    EXPECT_EQ(result.out, row.out);
    // The directory's path is known only at run time, so the expected message carries "{dir}" and
    // is expanded just before the comparison.
    EXPECT_EQ(result.err, Expand(row.err, dir.path()));
  }
}

// Counts separators plus one, because the list has no line end after its last line: "a\r\nb" has
// one separator and two lines. A text that does end in lineEnd counts one more, blank, line.
// lineEnd must not be empty, or the search would stop advancing.
std::size_t CountLines(std::string_view list, std::string_view lineEnd) {
  // Without this an empty output would count as one line, and a build that wrote nothing would
  // look like a list of one blank line.
  if (list.empty()) return 0;
  std::size_t lines = 1;
  for (std::size_t at = list.find(lineEnd); at != std::string_view::npos;
       at = list.find(lineEnd, at + lineEnd.size())) {
    ++lines;
  }
  return lines;
}

// Lists too long to spell out: the count of their lines, and no message.
struct LongListCase {
  const char* name = "";
  std::string keywords = {};
  std::string affix = {};
  std::string substitutions = {};
  std::size_t lines = 0;
};

// Works like CheckExamples but compares only the number of lines, so it doesn't notice wrong text
// or wrong order within them. Flags and dictionary stay at their defaults, which means no typo
// options and no decorated copies add to the count.
void CheckLineCounts(const std::vector<LongListCase>& cases) {
  for (const LongListCase& row : cases) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    const CliResult result = RunExample(
        {.keywords = row.keywords, .affix = row.affix, .substitutions = row.substitutions}, dir);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(CountLines(result.out, "\r\n"), row.lines);
    EXPECT_EQ(result.err, "");
  }
}

// Flag lists for the rows that need a single option; rows that combine options spell out their own
// list.
const std::vector<std::string> kQuoted = {"--quoted"};
const std::vector<std::string> kAllTypos = {"--all-typos"};
const std::vector<std::string> kCommonTypos = {"--common-typos"};

// Shows how the stages build on each other: the plain list comes first, then the whole list again
// in quotes, then the whole list again in brackets. Decorated copies are made after substitution,
// so a line rewritten to nothing still gets its own pair of quotes.
TEST(CliExamples, Pipeline) {
  // Two rows prove something by what is missing from err. With both typo options no data file
  // exists, and a read attempt would have left a message as in the Misspellings test. With empty
  // keywords, the 121 affix words and the line without "=" would each have a message of their own,
  // but only the one about keywords is expected.
  CheckExamples({
      {.name = "plain list", .keywords = "a\r\nb", .out = "a\r\nb"},
      {.name = "both match types",
       .keywords = "a\r\nb",
       .flags = {"--quoted", "--bracketed"},
       .out = "a\r\nb\r\n\"a\"\r\n\"b\"\r\n[a]\r\n[b]"},
      {.name = "both typo options: only all typos, the data file not read",
       .keywords = "ab",
       .flags = {"--common-typos", "--all-typos"},
       .out = "ab\r\nzb\r\nsb\r\nwb\r\nqb\r\nav\r\nan\r\nah\r\nag\r\nb\r\na\r\nba\r\naab\r\nabb"},
      {.name = "empty rewritten line, phrase match",
       .keywords = "hotel",
       .substitutions = "hotel=",
       .flags = kQuoted,
       .out = "hotel\r\n\r\n\"hotel\"\r\n\"\""},
      {.name = "bad substitution line: message, list created",
       .keywords = "hotel",
       .substitutions = "hotel inn",
       .out = "hotel",
       .err = Line(SubstituteLineNoEqualsMessage("hotel inn"))},
      {.name = "empty keywords stop before the other texts are looked at",
       .keywords = "",
       .affix = Numbered("w", 121),
       .substitutions = "no equals",
       .exitCode = 1,
       .err = Line(kNoKeywordsMessage)},
  });
}

// Covers how the texts are split into lines and where their size limits lie. Blank lines are
// dropped and surrounding blanks trimmed, while repeated lines are kept and appear again in the
// list.
TEST(CliExamples, InputTexts) {
  // The limit is 120 entries per text: 121 stops the build with exit code 1 and no list. A
  // substitution line without "=" is reported but not counted, so 120 good lines plus one bad line
  // still build. The good ones replace x1 to x120, none of which occurs in "hotel", so the list
  // stays at one line.
  CheckExamples({
      {.name = "121 keywords",
       .keywords = Numbered("k", 121),
       .exitCode = 1,
       .err = Line(kTooManyKeywordsMessage)},
      {.name = "121 affix words",
       .keywords = "hotel",
       .affix = Numbered("w", 121),
       .exitCode = 1,
       .err = Line(kTooManyAffixWordsMessage)},
      {.name = "121 substitutions",
       .keywords = "hotel",
       .substitutions = Numbered("x", 121, "=y"),
       .exitCode = 1,
       .err = Line(kTooManySubstitutionsMessage)},
      {.name = "121 substitution lines, one without =",
       .keywords = "hotel",
       .substitutions = Numbered("x", 120, "=y") + "no equals\n",
       .out = "hotel",
       .err = Line(SubstituteLineNoEqualsMessage("no equals"))},
      {.name = "blank lines and surrounding blanks",
       .keywords = "  hotels  \r\n\r\n\ncheap hotels\r\n",
       .out = "hotels\r\ncheap hotels"},
      {.name = "spaces around =",
       .keywords = "colour",
       .substitutions = "colour = color",
       .out = "colour\r\ncolor"},
      {.name = "second = stays in to", .keywords = "a", .substitutions = "a==b", .out = "a\r\n=b"},
      {.name = "empty from changes nothing", .keywords = "x", .substitutions = "=x", .out = "x"},
      {.name = "empty to",
       .keywords = "x y",
       .substitutions = "x=",
       .flags = kQuoted,
       .out = "x y\r\n y\r\n\"x y\"\r\n\" y\""},
      {.name = "only blanks: no keywords",
       .keywords = "  \r\n \n\t",
       .exitCode = 1,
       .err = Line(kNoKeywordsMessage)},
      {.name = "repeated lines all count", .keywords = "hotel\r\nhotel", .out = "hotel\r\nhotel"},
  });
}

// Fixes the order of a combined list: keywords, then affixed lines, then the substituted versions
// of all of these. Substitution works on the finished lines, which is why "cheap hotel=budget inn"
// matches across the space between affix word and keyword.
TEST(CliExamples, Combinations) {
  // Expected by the two rows that reach the permutation limit. The product is keywords times
  // (affix words + 1) times (substitutions + 1), so 100 x 10 x 10 = 10000 is refused.
  const std::string tooMany = Line(kTooManyPermutationsMessage);
  // The row of "=" lines shows that the product is taken from the number of entries, not from the
  // lines they would add: nine substitutions with an empty left side change nothing, yet still
  // bring it to 10000. For "aaa" with "aa=b", the match at the start is replaced and the search
  // goes on after it, which leaves "ba".
  CheckExamples({
      {.name = "prefix and append",
       .keywords = "hotel",
       .affix = "cheap",
       .flags = {"--mode", "both"},
       .out = "hotel\r\ncheap hotel\r\nhotel cheap"},
      {.name = "prefix only",
       .keywords = "hotel",
       .affix = "cheap",
       .flags = {"--mode", "prefix"},
       .out = "hotel\r\ncheap hotel"},
      {.name = "append only",
       .keywords = "hotel",
       .affix = "cheap",
       .flags = {"--mode", "append"},
       .out = "hotel\r\nhotel cheap"},
      {.name = "substituted lines follow, unchanged ones not repeated",
       .keywords = "hotel\r\nmotel",
       .affix = "cheap",
       .substitutions = "hotel=inn",
       .flags = {"--mode", "prefix"},
       .out = "hotel\r\nmotel\r\ncheap hotel\r\ncheap motel\r\ninn\r\ncheap inn"},
      {.name = "a substitution across the space",
       .keywords = "hotel",
       .affix = "cheap",
       .substitutions = "cheap hotel=budget inn",
       .flags = {"--mode", "prefix"},
       .out = "hotel\r\ncheap hotel\r\nbudget inn"},
      {.name = "100 x 10 x 10 permutations refused",
       .keywords = Numbered("k", 100),
       .affix = Numbered("w", 9),
       .substitutions = Numbered("x", 9, "=y"),
       .exitCode = 1,
       .err = tooMany},
      {.name = "= lines count towards the product",
       .keywords = Numbered("k", 100),
       .affix = Numbered("w", 9),
       .substitutions = "=\n=\n=\n=\n=\n=\n=\n=\n=\n",
       .exitCode = 1,
       .err = tooMany},
      {.name = "no affix words whatever the mode",
       .keywords = "hotel",
       .flags = {"--mode", "both"},
       .out = "hotel"},
      {.name = "trailing space kept inside the list",
       .keywords = "cheap hotel",
       .substitutions = "hotel=",
       .flags = kQuoted,
       .out = "cheap hotel\r\ncheap \r\n\"cheap hotel\"\r\n\"cheap \""},
      {.name = "empty line from a whole-line substitution",
       .keywords = "hotel",
       .substitutions = "hotel=",
       .flags = {"--bracketed"},
       .out = "hotel\r\n\r\n[hotel]\r\n[]"},
      {.name = "inserted text is not searched again",
       .keywords = "a",
       .substitutions = "a=aa",
       .out = "a\r\naa"},
      {.name = "matches do not overlap",
       .keywords = "aaa",
       .substitutions = "aa=b",
       .out = "aaa\r\nba"},
  });
}

// The accepted side of the limits tested above: 120 keywords pass, and so does a product of 99 x
// 10 x 10 = 9900.
TEST(CliExamples, LongListsAtTheLimits) {
  // In the second row each keyword gives 19 lines: itself, 9 with a word before and 9 with a word
  // after, since both sides are used when no --mode is given. Each keyword contains x1 to x9, so
  // all 9 substitutions change every line and the list grows tenfold, to 99 x 19 x 10 = 18810
  // lines. The product under the limit counts the affix words once, so the list may be longer than
  // the product.
  CheckLineCounts({
      {.name = "120 keywords with blank lines between",
       .keywords = Numbered("k", 120, "\n\n"),
       .lines = 120},
      // Every combination of 99 keywords, 9 affix words on both sides and 9
      // substitutions, each of which changes every line.
      {.name = "99 x 10 x 10 permutations pass",
       .keywords = Numbered("k", 99, "x1 x2 x3 x4 x5 x6 x7 x8 x9"),
       .affix = Numbered("w", 9),
       .substitutions = Numbered("x", 9, "=y"),
       .lines = 99 * 19 * 10},
  });
}

// Fixes the variants and their order: neighbouring keys for each character in turn, then each
// character dropped, then adjacent characters swapped, then each character doubled. The original
// line stays in front.
TEST(CliExamples, KeyboardTypos) {
  // For "ab" that makes 4 + 4 neighbours, 2 drops, 1 swap and 2 doublings, 13 variants after the
  // line itself. In "aa" both drops give "a", both doublings give "aaa" and the swap gives the
  // line back, so repeats and the original are left out and 4 + 4 + 1 + 1 = 10 remain. A character
  // without neighbours, such as "-", still gets its drop and its doubling.
  CheckExamples({
      {.name = "ab",
       .keywords = "ab",
       .flags = kAllTypos,
       .out = "ab\r\nzb\r\nsb\r\nwb\r\nqb\r\nav\r\nan\r\nah\r\nag\r\nb\r\na\r\nba\r\naab\r\nabb"},
      {.name = "aa",
       .keywords = "aa",
       .flags = kAllTypos,
       .out = "aa\r\nza\r\nsa\r\nwa\r\nqa\r\naz\r\nas\r\naw\r\naq\r\na\r\naaa"},
      {.name = "aaa",
       .keywords = "aaa",
       .flags = kAllTypos,
       .out = "aaa\r\nzaa\r\nsaa\r\nwaa\r\nqaa\r\naza\r\nasa\r\nawa\r\naqa\r\naaz\r\naas\r\naaw\r\n"
              "aaq\r\n"
              "aa\r\naaaa"},
      {.name = "one character: the empty variant is a blank line",
       .keywords = "x",
       .flags = kAllTypos,
       .out = "x\r\nz\r\nc\r\nd\r\ns\r\n\r\nxx"},
      {.name = "one character without neighbours",
       .keywords = "-",
       .flags = kAllTypos,
       .out = "-\r\n\r\n--"},
      {.name = "capitals give the lower-case variants",
       .keywords = "Ab",
       .flags = kAllTypos,
       .out = "Ab\r\nzb\r\nsb\r\nwb\r\nqb\r\nav\r\nan\r\nah\r\nag\r\nb\r\na\r\nba\r\naab\r\nabb"},
      {.name = "typo lines are decorated too",
       .keywords = "ab",
       .flags = {"--all-typos", "--quoted"},
       .out = "ab\r\nzb\r\nsb\r\nwb\r\nqb\r\nav\r\nan\r\nah\r\nag\r\nb\r\na\r\nba\r\naab\r\nabb\r\n"
              "\"ab\"\r\n\"zb\"\r\n\"sb\"\r\n\"wb\"\r\n\"qb\"\r\n\"av\"\r\n\"an\"\r\n\"ah\"\r\n\"ag"
              "\"\r\n"
              "\"b\"\r\n\"a\"\r\n\"ba\"\r\n\"aab\"\r\n\"abb\""},
  });
}

// Checks selected variants and the size of the list instead of the full text, which would be too
// long to spell out.
TEST(CliExamples, KeyboardTyposOfLongerLines) {
  TempDir dir;
  // "new york": the space is dropped, swapped and doubled like any character.
  ExampleCase row{.name = "new york", .keywords = "new york", .flags = kAllTypos};
  // The added line end closes the last line, so searching for a variant with "\r\n" on both sides
  // finds whole lines only, wherever they stand after the first.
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
  // The cap applies to the variants alone; the original line comes on top of it.
  EXPECT_EQ(lines, 1U + 5000U);
}

// Describes how the data file is searched. A pair works in both directions, but only where the
// file's bytes frame it: the left word needs a CR LF before it and the right word a CR LF after
// it. This is why most dictionaries here open with "\r\n".
TEST(CliExamples, Misspellings) {
  const std::string accommodation = "\r\naccomodation->accommodation\r\n";
  // "hotel" stands on the left of the first two pairs and on the right of the third, so each
  // occurrence of it yields hotle, hotell and hotl. One word is replaced per line, which gives
  // "hotel hotel" six variants, three for the first word and then three for the second.
  const std::string sixPairs = "\r\nhotel->hotle\r\nhotel->hotell\r\nhotl->hotel\r\n";
  // In the first-line row "hotel rooms" finds its pair through the right side and adds "hotle
  // rooms", but "hotle rooms" finds nothing, as no CR LF comes before "hotle" in the file. The
  // repeated line in the expected list is therefore intended. The row with a NUL passes the
  // length, 17, because a string built from the bare literal would end at the NUL and be empty.
  CheckExamples({
      {.name = "left side",
       .keywords = "cheap accomodation london",
       .flags = kCommonTypos,
       .dictionary = accommodation,
       .out = "cheap accomodation london\r\ncheap accommodation london"},
      {.name = "right side",
       .keywords = "cheap accommodation london",
       .flags = kCommonTypos,
       .dictionary = accommodation,
       .out = "cheap accommodation london\r\ncheap accomodation london"},
      {.name = "pair on the first line: right side only",
       .keywords = "hotel rooms\r\nhotle rooms",
       .flags = kCommonTypos,
       .dictionary = std::string("hotle->hotel\r\n"),
       .out = "hotel rooms\r\nhotle rooms\r\nhotle rooms"},
      {.name = "nothing after the arrow: the word goes, the spaces stay",
       .keywords = "x abc\r\nabc x",
       .flags = kCommonTypos,
       .dictionary = std::string("\r\nabc->\r\n"),
       .out = "x abc\r\nabc x\r\nx \r\n x"},
      {.name = "nothing before the arrow",
       .keywords = "hotel rooms",
       .flags = kCommonTypos,
       .dictionary = std::string("\r\n->hotel\r\n"),
       .out = "hotel rooms"},
      {.name = "no CR LF at the end",
       .keywords = "hotle rooms\r\nhotel rooms",
       .flags = kCommonTypos,
       .dictionary = std::string("\r\nhotle->hotel"),
       .out = "hotle rooms\r\nhotel rooms"},
      {.name = "bare LF line ends",
       .keywords = "hotle rooms\r\nhotel rooms",
       .flags = kCommonTypos,
       .dictionary = std::string("\nhotle->hotel\n"),
       .out = "hotle rooms\r\nhotel rooms"},
      {.name = "every pair of every word, in order",
       .keywords = "hotel hotel",
       .flags = kCommonTypos,
       .dictionary = sixPairs,
       .out = "hotel hotel\r\nhotle hotel\r\nhotell hotel\r\nhotl hotel\r\nhotel hotle\r\nhotel "
              "hotell\r\nhotel hotl"},
      {.name = "case-sensitive",
       .keywords = "Hotel deals",
       .flags = kCommonTypos,
       .dictionary = std::string("\r\nhotel->hotell\r\n"),
       .out = "Hotel deals"},
      {.name = "two spaces kept",
       .keywords = "cheap  hotle",
       .flags = kCommonTypos,
       .dictionary = std::string("\r\nhotle->hotel\r\n"),
       .out = "cheap  hotle\r\ncheap  hotel"},
      {.name = "misspelled lines are decorated",
       .keywords = "hotle",
       .flags = {"--common-typos", "--bracketed"},
       .dictionary = std::string("\r\nhotle->hotel\r\n"),
       .out = "hotle\r\nhotel\r\n[hotle]\r\n[hotel]"},
      {.name = "empty file adds nothing, silently",
       .keywords = "hotel",
       .flags = kCommonTypos,
       .dictionary = std::string(),
       .out = "hotel"},
      {.name = "NUL in the first byte adds nothing",
       .keywords = "hotle",
       .flags = kCommonTypos,
       .dictionary = std::string("\0\r\nhotle->hotel\r\n", 17),
       .out = "hotle"},
      {.name = "data file absent: message, list created",
       .keywords = "hotel",
       .flags = kCommonTypos,
       .out = "hotel",
       .err = "Unable to read file: {dir}/data/Misspellings.text\n"},
  });
}

// The examples the README and the man page give, through both entry points:
// BuildList as the dialog calls it, and the command line as documented.
struct DocumentedExample {
  const char* name = "";
  // programDirectory is left out of the rows; the test fills it in once the temporary directory
  // exists.
  ListRequest request = {};             // texts and options, as the dialog hands them over
  std::vector<std::string> flags = {};  // the same options on the command line
  std::string dictionary = {};          // "Misspellings.text" for --common-typos
  std::string list = {};                // BuildList's list, the clipboard's bytes
  std::string cliOut = {};              // what tamberlo-cli writes with `flags`
};

// The data file as the README shows it.
const std::string kReadmeDictionary =
    "Common misspellings of English words\r\naccomodation->accommodation\r\nhotle->hotel\r\n";

// Ties the two entry points to one set of inputs, so neither can drift from the documentation
// unnoticed. Without --lf both give the same bytes, with no line end after the last line; with
// --lf the command line writes LF and also ends the last line, so "a\r\nb" becomes "a\nb\n". Texts
// are passed in files here, also where the row's name quotes "-".
TEST(CliExamples, DocumentedExamplesGiveTheSameListThroughBothEntryPoints) {
  const std::vector<DocumentedExample> examples = {
      {.name = "man page: printf 'cheap hotels\\n' | tamberlo-cli --keywords - --quoted --lf",
       .request = {.keywordsText = "cheap hotels\n", .quoted = true},
       .flags = {"--quoted", "--lf"},
       .list = "cheap hotels\r\n\"cheap hotels\"",
       .cliOut = "cheap hotels\n\"cheap hotels\"\n"},
      {.name = "man page: --mode append --common-typos",
       .request = {.keywordsText = "accomodation\n",
                   .affixText = "Boston\n",
                   .affixMode = AppendOnly,
                   .commonTypos = true},
       .flags = {"--mode", "append", "--common-typos"},
       .dictionary = kReadmeDictionary,
       .list = "accomodation\r\naccomodation Boston\r\naccommodation\r\naccommodation Boston",
       .cliOut = "accomodation\r\naccomodation Boston\r\naccommodation\r\naccommodation Boston"},
      {.name = "README: the seeds with a word before and after, and in exact match",
       .request = {.keywordsText = "cheap hotels", .affixText = "boston", .bracketed = true},
       .flags = {"--bracketed"},
       .list = "cheap hotels\r\nboston cheap hotels\r\ncheap hotels boston\r\n[cheap hotels]\r\n"
               "[boston cheap hotels]\r\n[cheap hotels boston]",
       .cliOut = "cheap hotels\r\nboston cheap hotels\r\ncheap hotels boston\r\n[cheap hotels]\r\n"
                 "[boston cheap hotels]\r\n[cheap hotels boston]"},
      {.name = "README: an affix word may contain spaces",
       .request = {.keywordsText = "hotels", .affixText = "New York", .affixMode = PrefixOnly},
       .flags = {"--mode", "prefix"},
       .list = "hotels\r\nNew York hotels",
       .cliOut = "hotels\r\nNew York hotels"},
      {.name = "README: hotel=inn adds every line with hotel again, with inn in its place",
       .request = {.keywordsText = "cheap hotel\nmotel", .substitutionsText = "hotel=inn"},
       .list = "cheap hotel\r\nmotel\r\ncheap inn",
       .cliOut = "cheap hotel\r\nmotel\r\ncheap inn"},
      {.name = "README: hotle gives hotel, and hotel gives hotle",
       .request = {.keywordsText = "hotle\nhotel", .commonTypos = true},
       .flags = {"--common-typos"},
       .dictionary = kReadmeDictionary,
       .list = "hotle\r\nhotel\r\nhotel\r\nhotle",
       .cliOut = "hotle\r\nhotel\r\nhotel\r\nhotle"},
      {.name = "cli.h: {\"--keywords\", \"-\", \"--lf\"} reading \"a\\nb\\n\"",
       .request = {.keywordsText = "a\nb\n"},
       .flags = {"--lf"},
       .list = "a\r\nb",
       .cliOut = "a\nb\n"},
  };
  for (const DocumentedExample& example : examples) {
    SCOPED_TRACE(example.name);
    TempDir dir;
    // Has to happen before BuildList runs, since BuildList reads the data file from this
    // directory. Rows without a dictionary get an empty file.
    dir.Write("data/Misspellings.text", example.dictionary);
    // A copy, because the examples are const and the directory differs for each row.
    ListRequest request = example.request;
    request.programDirectory = dir.File("data/");
    RecordingSink sink;
    EXPECT_EQ(BuildList(request, sink).listText, example.list);
    // The engine reports through the sink and the command line through standard error; both are
    // expected to stay silent.
    EXPECT_EQ(sink.messages, std::vector<std::string>{});

    // The dictionary is a plain string here, so the optional is set for every row and RunExample
    // writes the data file again with the same text.
    const CliResult result = RunExample({.keywords = example.request.keywordsText,
                                         .affix = example.request.affixText,
                                         .substitutions = example.request.substitutionsText,
                                         .flags = example.flags,
                                         .dictionary = example.dictionary},
                                        dir);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, example.cliOut);
    EXPECT_EQ(result.err, "");
  }
}

// The README's own command on the sample files: the list the dialog would
// copy, with LF line ends.
TEST(CliExamples, ReadmeCommandOnTheSampleFiles) {
  // TAMBERLO_SOURCE_DIR has to be a string literal, since it is joined to the path by literal
  // concatenation.
  const std::string samples = TAMBERLO_SOURCE_DIR "/samples/";
  const std::string data = TAMBERLO_SOURCE_DIR "/resources/";
  // affixMode is left unset to match the command below, which passes no --mode.
  ListRequest request = {.keywordsText = ReadBytes(samples + "keywords.txt"),
                         .affixText = ReadBytes(samples + "affixes.txt"),
                         .quoted = true,
                         .bracketed = true,
                         .commonTypos = true,
                         .programDirectory = data};
  RecordingSink sink;
  BuildOutcome built = BuildList(request, sink);
  // Stops the test here if no list was created, as the comparisons below would say nothing useful.
  ASSERT_TRUE(built.created);
  std::string lf;
  for (std::size_t at = 0; at < built.listText.size(); ++at) {
    // Skips only a CR that is followed by LF; the LF is copied on the next turn, and a lone CR
    // would be kept. At the last character compare sees a single byte, which can't equal the two,
    // so it is copied.
    if (built.listText.compare(at, 2, "\r\n") == 0) continue;
    lf.push_back(built.listText[at]);
  }
  // With --lf the last line gets a line end too, which listText doesn't have.
  lf.push_back('\n');

  // The paths are complete, so there is no placeholder to fill in and the directory argument is
  // empty.
  const CliResult result =
      RunCli({"--keywords", samples + "keywords.txt", "--affix", samples + "affixes.txt",
              "--quoted", "--bracketed", "--common-typos", "--data-dir", data, "--lf"},
             "");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, lf);
  // Guards against an empty success: two short or blank lists would also be equal if the sample
  // files lost their content.
  EXPECT_GT(CountLines(built.listText, "\r\n"), 1000U);
}

}  // namespace
}  // namespace tamberlo::cli_testing

// Checks the shipped "Misspellings.text". The engine finds a pair only through the
// CR LF on each side of it, so one stray line end or a space by the arrow silently
// switches a pair off; nothing at run time would tell.
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tamberlo {
namespace {

constexpr std::string_view kArrow = "->";
constexpr std::size_t kMinimumPairs = 1500;
constexpr const char* kWordList = "/usr/share/dict/american-english";

struct Pair {
  std::string wrong;
  std::string right;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string& ShippedFile() {
  static const std::string text = ReadFile(TAMBERLO_MISSPELLINGS_FILE);
  return text;
}

std::string Describe(std::size_t lineNumber, std::string_view what, std::string_view line) {
  std::ostringstream out;
  out << "line " << lineNumber << ": " << what << ": \"" << line << "\"";
  return out.str();
}

// Byte-level problems: anything other than printable ASCII, CR and LF, and any CR or
// LF that is not part of a CR LF pair.
std::vector<std::string> ByteProblems(std::string_view text) {
  std::vector<std::string> problems;
  if (text.size() < 2 || text.substr(text.size() - 2) != "\r\n") {
    problems.emplace_back("does not end with CR LF");
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const bool crOfPair = byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
    const bool lfOfPair = byte == '\n' && i > 0 && text[i - 1] == '\r';
    if (byte == '\r' && !crOfPair) {
      problems.push_back("lone CR at byte " + std::to_string(i));
    } else if (byte == '\n' && !lfOfPair) {
      problems.push_back("bare LF at byte " + std::to_string(i));
    } else if (byte != '\r' && byte != '\n' && (byte < 0x20 || byte > 0x7E)) {
      problems.push_back("byte " + std::to_string(byte) + " at " + std::to_string(i));
    }
  }
  return problems;
}

// Splits on CR LF; the text after the last CR LF (empty for a sound file) is dropped.
std::vector<std::string_view> CrLfLines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t end; (end = text.find("\r\n")) != std::string_view::npos;) {
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 2);
  }
  return lines;
}

bool IsSingleWord(std::string_view side) {
  return !side.empty() && side.find_first_of(" \t") == std::string_view::npos;
}

// Line-level problems. Pairs are appended to `pairs` for the later checks.
std::vector<std::string> LineProblems(std::string_view text, std::vector<Pair>& pairs) {
  std::vector<std::string> problems;
  const std::vector<std::string_view> lines = CrLfLines(text);
  if (lines.empty() || lines[0].empty() || lines[0].find(kArrow) != std::string_view::npos) {
    problems.emplace_back("the first line is not a title");
  }
  std::set<std::string_view> seen;
  std::set<std::string_view> rights;
  for (std::size_t n = 1; n < lines.size(); ++n) {
    const std::string_view line = lines[n];
    const std::size_t arrow = line.find(kArrow);
    if (arrow == std::string_view::npos || line.find(kArrow, arrow + 1) != std::string_view::npos) {
      problems.push_back(Describe(n + 1, "not exactly one arrow", line));
      continue;
    }
    const std::string_view wrong = line.substr(0, arrow);
    const std::string_view right = line.substr(arrow + kArrow.size());
    if (!IsSingleWord(wrong) || !IsSingleWord(right)) {
      problems.push_back(Describe(n + 1, "a side is not a single word", line));
    } else if (wrong == right) {
      problems.push_back(Describe(n + 1, "both sides the same", line));
    } else if (!seen.insert(line).second) {
      problems.push_back(Describe(n + 1, "duplicate pair", line));
    } else {
      pairs.push_back({std::string(wrong), std::string(right)});
      rights.insert(right);
    }
  }
  // A misspelling that is also the correct side of another pair would be "corrected"
  // into a misspelling by that pair.
  for (const Pair& pair : pairs) {
    if (rights.count(pair.wrong) != 0) {
      problems.push_back("\"" + pair.wrong + "\" is both a wrong and a right side");
    }
  }
  return problems;
}

std::string ToLowerAscii(std::string_view word) {
  std::string lower(word);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::string Listed(const std::vector<std::string>& problems) {
  std::string out;
  for (std::size_t i = 0; i < problems.size() && i < 20; ++i) out += problems[i] + "\n";
  if (problems.size() > 20) out += "... and " + std::to_string(problems.size() - 20) + " more\n";
  return out;
}

TEST(MisspellingsFile, IsPlainAsciiWithCrLfLineEndsThroughout) {
  ASSERT_FALSE(ShippedFile().empty()) << "missing or empty: " << TAMBERLO_MISSPELLINGS_FILE;
  const std::vector<std::string> problems = ByteProblems(ShippedFile());
  EXPECT_TRUE(problems.empty()) << Listed(problems);
}

TEST(MisspellingsFile, IsATitleThenUniqueSingleWordPairs) {
  std::vector<Pair> pairs;
  const std::vector<std::string> problems = LineProblems(ShippedFile(), pairs);
  EXPECT_TRUE(problems.empty()) << Listed(problems);
  EXPECT_GE(pairs.size(), kMinimumPairs);
}

TEST(MisspellingsFile, NoWrongSideIsAnEnglishWord) {
  std::ifstream list(kWordList);
  if (!list) GTEST_SKIP() << kWordList << " is not installed (Debian package wamerican)";
  std::unordered_set<std::string> words;
  for (std::string word; std::getline(list, word);) {
    word = ToLowerAscii(word);
    // Possessives count too: "hotel's" makes "hotel" a word even if listed only so.
    if (word.size() > 2 && word.ends_with("'s")) words.insert(word.substr(0, word.size() - 2));
    words.insert(std::move(word));
  }
  ASSERT_GT(words.size(), 50000U) << kWordList << " looks truncated";

  std::vector<Pair> pairs;
  LineProblems(ShippedFile(), pairs);
  std::vector<std::string> problems;
  for (const Pair& pair : pairs) {
    if (words.count(ToLowerAscii(pair.wrong)) != 0) {
      problems.push_back(pair.wrong + "->" + pair.right + ": \"" + pair.wrong + "\" is a word");
    }
  }
  EXPECT_TRUE(problems.empty()) << Listed(problems);
}

// The checks above pass vacuously if they cannot see a fault, so each kind of fault
// is shown to them once.
TEST(MisspellingsFileChecks, ReportEachKindOfFault) {
  struct Case {
    std::string_view text;
    std::string_view expected;
  };
  const Case cases[] = {
      {"Title\r\nhotle->hotel\r\n", ""},
      {"Title\r\nhotle->hotel", "does not end with CR LF"},
      {"Title\nhotle->hotel\r\n", "bare LF"},
      {"Title\r\nhotle->hotel\r\r\n", "lone CR"},
      {std::string_view("Title\r\nhot\0le->hotel\r\n", 21), "byte 0 at"},
      {"Title\r\nhotle->h\xC3\xB4tel\r\n", "byte 195"},
      {"Title\r\nhotle->hotel\tx\r\n", "byte 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    const std::string found = Listed(ByteProblems(c.text));
    if (c.expected.empty()) {
      EXPECT_EQ(found, "");
    } else {
      EXPECT_NE(found.find(c.expected), std::string::npos) << found;
    }
  }

  const Case lineCases[] = {
      {"Title\r\nhotle->hotel\r\nhottel->hotel\r\n", ""},
      {"hotle->hotel\r\nhottel->hotel\r\n", "not a title"},
      {"\r\nhotle->hotel\r\n", "not a title"},
      {"Title\r\nhotle -> hotel\r\n", "not a single word"},
      {"Title\r\nalot->a lot\r\n", "not a single word"},
      {"Title\r\n->hotel\r\n", "not a single word"},
      {"Title\r\nhotle->\r\n", "not a single word"},
      {"Title\r\nhotle->hotel->hotels\r\n", "not exactly one arrow"},
      {"Title\r\nhotel\r\n", "not exactly one arrow"},
      {"Title\r\nhotle->hotel\r\n\r\n", "not exactly one arrow"},
      {"Title\r\nhotel->hotel\r\n", "both sides the same"},
      {"Title\r\nhotle->hotel\r\nhotle->hotel\r\n", "duplicate pair"},
      {"Title\r\nhotle->hotel\r\nhotel->hostel\r\n", "both a wrong and a right side"},
  };
  for (const Case& c : lineCases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    std::vector<Pair> pairs;
    const std::string found = Listed(LineProblems(c.text, pairs));
    if (c.expected.empty()) {
      EXPECT_EQ(found, "");
    } else {
      EXPECT_NE(found.find(c.expected), std::string::npos) << found;
    }
  }
}

}  // namespace
}  // namespace tamberlo

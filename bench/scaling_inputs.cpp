/*
 * Builds large benchmark inputs in memory, using repeated text and a fixed number sequence, so
 * equal arguments give equal bytes. One path filters a source pair file down to the pairs that
 * touch a word of the list, then spreads them among filler pairs. The other functions each fill
 * only the request fields that their case needs. The helpers that split text return views, so the
 * source and list texts must stay alive until the new file is assembled.
 */
#include "bench/scaling_inputs.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tamberlo::bench {
namespace {

// A fixed sequence, so every run measures the same file.
class Lcg {
 public:
  std::uint32_t Next() {
    // Unsigned arithmetic wraps modulo 2^64, which is the generator's modulus.
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    // Drops the low bits, which repeat with short periods under a power-of-two modulus and would
    // show through the small `%` the callers take.
    return static_cast<std::uint32_t>(state_ >> 33);
  }

 private:
  std::uint64_t state_ = 0x5EED;
};

// Six to eleven letters and a digit: the fixed inputs hold no digit, so no
// list word can equal a filler word.
void AppendFillerWord(Lcg& random, std::string& out) {
  const std::size_t letters = 6 + random.Next() % 6;
  for (std::size_t i = 0; i < letters; ++i)
    out.push_back(static_cast<char>('a' + random.Next() % 26));
  out.push_back(static_cast<char>('0' + random.Next() % 10));
}

std::unordered_set<std::string_view> WordsOf(std::string_view text) {
  std::unordered_set<std::string_view> words;
  std::size_t start = 0;
  while (start < text.size()) {
    // With no separator left, find_first_of gives npos, and min turns that into the end of the
    // text.
    const std::size_t end = std::min(text.find_first_of(" \r\n", start), text.size());
    // Skips the empty word between adjacent separators: in "a\r\nb" the second pass starts and
    // ends at the LF.
    if (end > start) words.insert(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// The pair lines of `file` with a side in `words`, in file order.
std::vector<std::string_view> PairLines(std::string_view file,
                                        const std::unordered_set<std::string_view>& words) {
  std::vector<std::string_view> lines;
  std::size_t start = file.find("\r\n");  // past the title
  while (start != std::string_view::npos) {
    start += 2;
    const std::size_t end = file.find("\r\n", start);
    // A last line without CR LF is not taken.
    if (end == std::string_view::npos) break;
    const std::string_view line = file.substr(start, end - start);
    const std::size_t arrow = line.find("->");
    if (arrow != std::string_view::npos &&
        (words.contains(line.substr(0, arrow)) || words.contains(line.substr(arrow + 2)))) {
      lines.push_back(line);
    }
    // Stays on the CR LF just found, because the next pass steps over it first.
    start = end;
  }
  return lines;
}

std::string Repeat(std::string_view text, std::size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i) out.append(text);
  return out;
}

std::string Lines(std::size_t count, std::string_view line) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out.append(line).append("\r\n");
  return out;
}

}  // namespace

std::string MisspellingsFile(std::string_view source, std::string_view listText,
                             std::size_t pairs) {
  const std::vector<std::string_view> kept = PairLines(source, WordsOf(listText));
  const std::size_t spacing = kept.empty() ? pairs : pairs / kept.size();
  Lcg random;
  std::string file = "Misspellings for scaling benchmarks (generated)\r\n";
  file.reserve(pairs * 20);
  std::size_t next = 0;
  for (std::size_t i = 0; i < pairs; ++i) {
    // The bounds test comes first: 10 pairs with 3 kept lines give spacing 3, so they land at 0, 3
    // and 6, and at 9 none is left to read.
    if (next < kept.size() && (i % spacing == 0 || pairs - i == kept.size() - next)) {
      file.append(kept[next++]);
    } else {
      AppendFillerWord(random, file);
      file.append("->");
      AppendFillerWord(random, file);
    }
    file.append("\r\n");
  }
  return file;
}

ListRequest NearMissSubstitutions(std::size_t length) {
  // Length 10 gives "aaaaab=c": five letters agree before the "b" fails.
  const std::string rule = Repeat("a", length / 2) + "b=c";
  return ListRequest{.keywordsText = Lines(82, Repeat("a", length)),
                     .substitutionsText = Lines(120, rule)};
}

ListRequest HundredMatchesPerLine() {
  std::string keywords;
  for (std::size_t k = 0; k < 82; ++k) {
    // The number keeps the keyword lines distinct, though the rest of each is the same.
    keywords.append("k").append(std::to_string(k));
    for (std::size_t w = 0; w < 100; ++w) keywords.append(" ab");
    keywords.append("\r\n");
  }
  std::string substitutions;
  for (std::size_t s = 0; s < 120; ++s)
    substitutions.append("ab=x").append(std::to_string(s)).append("\r\n");
  return ListRequest{.keywordsText = keywords, .substitutionsText = substitutions};
}

ListRequest LongLineAllTypos(bool nonAscii) {
  constexpr std::size_t kCharacters = 100'000;
  // The phrase is 22 characters; the extra copy covers the division's remainder, giving 100,012 to
  // cut from.
  std::string line = Repeat("cheap hotels new york ", kCharacters / 22 + 1);
  line.resize(kCharacters);
  // Keeps the line from ending in a space wherever the cut falls.
  line.back() = 'k';
  // One "e" becomes U+00E9, two bytes but still one character.
  if (nonAscii) line.replace(line.find('e'), 1, "\xC3\xA9");
  return ListRequest{.keywordsText = line, .allTypos = true};
}

ListRequest FiveWordGroups() {
  // Numbers the stem to keep words distinct: "cheap0" to "cheap9".
  const auto group = [](std::string_view stem, std::size_t words) {
    std::string text;
    for (std::size_t w = 0; w < words; ++w)
      text.append(stem).append(std::to_string(w)).append("\n");
    return text;
  };
  // 10 x 10 x 10 x 100 x 100 = 10,000,000 lines of about 30 bytes.
  return ListRequest{.groupTexts = {group("cheap", 10), group("hotel", 10), group("city", 10),
                                    group("area", 100), group("deal", 100)}};
}

}  // namespace tamberlo::bench

#include "engine/misspellings.h"

#include <algorithm>
#include <optional>

#include "engine/input_parsing.h"
#include "engine/messages.h"
#include "engine/read_whole_file.h"
#include "engine/text.h"
#include "engine/utf8.h"

namespace tamberlo {
namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::string_view kArrow = "->";

struct FoundPair {
  std::string_view key;
  std::string_view replacement;
  bool rightSide;
};

bool UsableKey(std::string_view key, std::size_t maxKeyLength) {
  return !key.empty() && key.size() <= maxKeyLength;
}

// Every left and right key of the dictionary with its replacement, in arrow
// order. Each arrow has at most one of each: the left key runs from the last
// LF before it (when that LF ends a CR LF) to the arrow; the right key runs
// from the arrow to the first LF after it (when that LF ends a CR LF).
std::vector<FoundPair> FindPairs(std::string_view dictionary, std::size_t maxKeyLength) {
  std::vector<FoundPair> pairs;
  // The next CR LF at or after a position only moves forward, so one search
  // serves all the arrows before it, however many share a line (npos stays).
  std::size_t nextLineEnd = 0;
  std::size_t lineStart = 0;
  while (true) {
    const std::size_t lf = dictionary.find('\n', lineStart);
    const std::size_t lineEnd = lf == npos ? dictionary.size() : lf;
    const bool leftKeys = lineStart >= 2 && dictionary[lineStart - 2] == '\r';
    const bool rightKeys = lf != npos && lf > lineStart && dictionary[lf - 1] == '\r';
    if (leftKeys || rightKeys) {
      const std::string_view line = dictionary.substr(lineStart, lineEnd - lineStart);
      const std::size_t firstSpace = line.find(' ');
      const std::size_t lastSpace = line.rfind(' ');
      for (std::size_t arrow = line.find(kArrow); arrow != npos;
           arrow = line.find(kArrow, arrow + kArrow.size())) {
        const std::size_t afterArrow = arrow + kArrow.size();
        const std::string_view before = line.substr(0, arrow);
        if (leftKeys && (firstSpace == npos || firstSpace >= arrow) &&
            UsableKey(before, maxKeyLength)) {
          const std::size_t from = lineStart + afterArrow;
          if (nextLineEnd < from) {
            nextLineEnd = dictionary.find(kLineEnd, from);
          }
          if (nextLineEnd != npos) {
            pairs.push_back({before, dictionary.substr(from, nextLineEnd - from), false});
          }
        }
        // A right key ends before the line's CR, so it is the rest of the line less one.
        if (rightKeys && (lastSpace == npos || lastSpace < afterArrow) && !before.empty()) {
          const std::string_view after = line.substr(afterArrow, line.size() - 1 - afterArrow);
          if (UsableKey(after, maxKeyLength)) pairs.push_back({after, before, true});
        }
      }
    }
    if (lf == npos) break;
    lineStart = lf + 1;
  }
  return pairs;
}

}  // namespace

MisspellingIndex::MisspellingIndex(std::string_view dictionary, std::size_t maxKeyLength) {
  const std::vector<FoundPair> pairs = FindPairs(dictionary, maxKeyLength);

  // Group the replacements by key, left side before right side, keeping
  // dictionary order inside each group: a counting sort on (group, side).
  groupOfKey_.reserve(pairs.size());
  std::vector<std::size_t> bucketOfPair(pairs.size());
  std::vector<std::size_t> bucketSize;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const auto [entry, added] = groupOfKey_.try_emplace(pairs[i].key, bucketSize.size() / 2);
    if (added) bucketSize.resize(bucketSize.size() + 2, 0);
    bucketOfPair[i] = entry->second * 2 + (pairs[i].rightSide ? 1 : 0);
    ++bucketSize[bucketOfPair[i]];
  }

  std::vector<std::size_t> next(bucketSize.size());
  groupStart_.reserve(bucketSize.size() / 2 + 1);
  std::size_t total = 0;
  for (std::size_t bucket = 0; bucket < bucketSize.size(); ++bucket) {
    if (bucket % 2 == 0) groupStart_.push_back(total);
    next[bucket] = total;
    total += bucketSize[bucket];
  }
  groupStart_.push_back(total);

  replacements_.resize(pairs.size());
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    replacements_[next[bucketOfPair[i]]++] = pairs[i].replacement;
  }
}

std::span<const std::string_view> MisspellingIndex::Replacements(std::string_view word) const {
  const auto entry = groupOfKey_.find(word);
  if (entry == groupOfKey_.end()) return {};
  const std::size_t group = entry->second;
  return std::span<const std::string_view>(replacements_)
      .subspan(groupStart_[group], groupStart_[group + 1] - groupStart_[group]);
}

namespace {

// Longest run of non-space bytes in any of the lines: no longer key can match.
std::size_t LongestWord(const std::vector<std::string_view>& lines) {
  std::size_t longest = 0;
  for (const std::string_view line : lines) {
    std::size_t start = 0;
    while (start < line.size()) {
      const std::size_t end = std::min(line.find(' ', start), line.size());
      longest = std::max(longest, end - start);
      start = end + 1;
    }
  }
  return longest;
}

}  // namespace

std::string ExpandMisspellings(std::string_view listText, std::string_view dictionary) {
  const std::vector<std::string_view> lines = SplitLineViews(listText);
  const MisspellingIndex index(dictionary, LongestWord(lines));

  std::string variants;
  for (const std::string_view line : lines) {
    std::size_t start = 0;
    while (start < line.size()) {
      if (line[start] == ' ') {
        ++start;
        continue;
      }
      const std::size_t end = std::min(line.find(' ', start), line.size());
      const std::string_view before = line.substr(0, start);
      const std::string_view after = line.substr(end);
      for (const std::string_view replacement :
           index.Replacements(line.substr(start, end - start))) {
        variants.append(before).append(replacement).append(after).append(kLineEnd);
      }
      start = end;
    }
  }
  return variants;
}

std::string MakeCommonTypos(std::string_view listText, std::string_view programDirectory,
                            MessageSink& sink) {
  std::string path(programDirectory);
  path.append(kMisspellingsFileName);
  const std::optional<std::string> file = ReadWholeFile(path, sink);
  if (!file) return {};
  const std::string_view dictionary = std::string_view(*file).substr(0, file->find('\0'));
  if (dictionary.empty()) return {};
  if (const std::size_t bad = FindInvalidUtf8(dictionary); bad != npos) {
    sink.ShowError(InvalidUtf8FileMessage(path, bad));
    return {};
  }
  return ExpandMisspellings(listText, dictionary);
}

}  // namespace tamberlo

#include "engine/misspellings.h"

#include <algorithm>
#include <bit>
#include <optional>

#include "engine/input_parsing.h"
#include "engine/messages.h"
#include "engine/read_whole_file.h"
#include "engine/utf8.h"

namespace tamberlo {
namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::string_view kArrow = "->";

std::uint64_t LengthBit(std::size_t length) {
  return std::uint64_t{1} << std::min<std::size_t>(length, 63);
}

// Calls visit(start, end) for each word of `line`, left to right: the runs of
// bytes other than the space.
template <typename Visit>
void ForEachWord(std::string_view line, Visit&& visit) {
  std::size_t start = 0;
  while (start < line.size()) {
    if (line[start] == ' ') {
      ++start;
      continue;
    }
    const std::size_t end = std::min(line.find(' ', start), line.size());
    visit(start, end);
    start = end;
  }
}

struct FoundPair {
  std::size_t group;
  std::string_view replacement;
};

}  // namespace

MisspellingIndex::MisspellingIndex(std::string_view dictionary,
                                   std::span<const std::string_view> words) {
  wordNumber_.reserve(words.size());
  givenNumbers_.reserve(words.size());
  for (const std::string_view word : words) {
    const auto [entry, added] =
        wordNumber_.try_emplace(word, static_cast<std::uint32_t>(wordNumber_.size()));
    if (added) wordLengths_ |= LengthBit(word.size());
    givenNumbers_.push_back(entry->second);
  }
  FindPairs(dictionary);
}

// One pass over D. Each arrow has at most one left key and one right key: the
// left key runs from the last LF before it (when that LF ends a CR LF) to the
// arrow; the right key runs from the arrow to the first LF after it (when that
// LF ends a CR LF). A key is looked up only when some word has its length.
void MisspellingIndex::FindPairs(std::string_view dictionary) {
  std::vector<FoundPair> found;
  const auto groupOf = [this](std::string_view key, bool rightSide) -> std::optional<std::size_t> {
    if ((wordLengths_ & LengthBit(key.size())) == 0) return std::nullopt;
    const auto entry = wordNumber_.find(key);
    if (entry == wordNumber_.end()) return std::nullopt;
    return std::size_t{entry->second} * 2 + (rightSide ? 1 : 0);
  };
  // The next CR LF at or after a position only moves forward, so one search
  // serves all the arrows before it, however many share a line (npos stays).
  std::size_t nextLineEnd = 0;
  std::size_t lineStart = 0;
  while (true) {
    const std::size_t lf = dictionary.find('\n', lineStart);
    const std::size_t lineEnd = lf == npos ? dictionary.size() : lf;
    const bool leftKeys = lineStart >= 2 && dictionary[lineStart - 2] == '\r';
    const bool rightKeys = lf != npos && lf > lineStart && dictionary[lf - 1] == '\r';
    const std::string_view line = dictionary.substr(lineStart, lineEnd - lineStart);
    std::size_t arrow = (leftKeys || rightKeys) ? line.find(kArrow) : npos;
    if (arrow != npos) {
      const std::size_t firstSpace = line.find(' ');
      const std::size_t lastSpace = line.rfind(' ');
      for (; arrow != npos; arrow = line.find(kArrow, arrow + kArrow.size())) {
        const std::size_t afterArrow = arrow + kArrow.size();
        const std::string_view before = line.substr(0, arrow);
        if (leftKeys && !before.empty() && (firstSpace == npos || firstSpace >= arrow)) {
          if (const auto group = groupOf(before, false)) {
            const std::size_t from = lineStart + afterArrow;
            if (nextLineEnd < from) nextLineEnd = dictionary.find(kLineEnd, from);
            if (nextLineEnd != npos) {
              found.push_back({*group, dictionary.substr(from, nextLineEnd - from)});
            }
          }
        }
        // A right key ends before the line's CR, so it is the rest of the line less one.
        if (rightKeys && !before.empty() && (lastSpace == npos || lastSpace < afterArrow) &&
            line.size() - 1 > afterArrow) {
          const std::string_view after = line.substr(afterArrow, line.size() - 1 - afterArrow);
          if (const auto group = groupOf(after, true)) found.push_back({*group, before});
        }
      }
    }
    if (lf == npos) break;
    lineStart = lf + 1;
  }

  // Group the replacements, keeping dictionary order inside each group: a
  // counting sort.
  groups_.assign(wordNumber_.size() * 2, Group{});
  for (const FoundPair& pair : found) {
    ++groups_[pair.group].count;
    groups_[pair.group].bytes += pair.replacement.size();
  }
  std::size_t total = 0;
  for (Group& group : groups_) {
    group.start = total;
    total += group.count;
  }
  replacements_.resize(total);
  std::vector<std::size_t> next(groups_.size());
  for (std::size_t g = 0; g < groups_.size(); ++g) next[g] = groups_[g].start;
  for (const FoundPair& pair : found) replacements_[next[pair.group]++] = pair.replacement;
}

std::span<const std::string_view> MisspellingIndex::Replacements(std::string_view word) const {
  const auto entry = wordNumber_.find(word);
  if (entry == wordNumber_.end()) return {};
  return Replacements(entry->second);
}

// The right-side group follows the left-side one directly.
std::span<const std::string_view> MisspellingIndex::Replacements(std::uint32_t number) const {
  const Group* left = &groups_[std::size_t{number} * 2];
  return std::span<const std::string_view>(replacements_)
      .subspan(left[0].start, left[0].count + left[1].count);
}

std::size_t MisspellingIndex::ReplacementBytes(std::uint32_t number) const {
  const Group* left = &groups_[std::size_t{number} * 2];
  return left[0].bytes + left[1].bytes;
}

bool MisspellingIndex::ReplacementsHold(char byte) const {
  return std::any_of(replacements_.begin(), replacements_.end(), [byte](std::string_view text) {
    return text.find(byte) != std::string_view::npos;
  });
}

namespace {

std::vector<std::string_view> WordsOf(const std::vector<std::string_view>& lines) {
  std::vector<std::string_view> words;
  for (const std::string_view line : lines) {
    ForEachWord(line, [&](std::size_t start, std::size_t end) {
      words.push_back(line.substr(start, end - start));
    });
  }
  return words;
}

}  // namespace

MisspellingPass::MisspellingPass(std::string_view listText, std::string_view dictionary,
                                 std::string_view lineEnd)
    : lines_(SplitLines(listText)), index_(dictionary, WordsOf(lines_)), lineEnd_(lineEnd) {}

// Each variant is its line with one word replaced, plus the line end. The words are
// met in the order WordsOf gave them to the index, so the i-th one met has
// the i-th number.
TextSize MisspellingPass::Size() const {
  TextSize size;
  std::size_t given = 0;
  for (const std::string_view line : lines_) {
    ForEachWord(line, [&](std::size_t start, std::size_t end) {
      const std::uint32_t number = index_.NumberOfGiven(given++);
      const std::size_t count = index_.Replacements(number).size();
      size.lines += count;
      size.bytes +=
          count * (line.size() - (end - start) + lineEnd_.size()) + index_.ReplacementBytes(number);
    });
  }
  return size;
}

void MisspellingPass::AppendTo(ListText& out, std::vector<std::uint32_t>* variantsPerLine) const {
  std::size_t given = 0;
  for (const std::string_view line : lines_) {
    std::uint32_t variants = 0;
    ForEachWord(line, [&](std::size_t start, std::size_t end) {
      const std::string_view before = line.substr(0, start);
      const std::string_view after = line.substr(end);
      const auto replacements = index_.Replacements(index_.NumberOfGiven(given++));
      variants += static_cast<std::uint32_t>(replacements.size());
      for (const std::string_view replacement : replacements) {
        out.append(before).append(replacement).append(after);
        AppendLineEnd(out, lineEnd_);
      }
    });
    if (variantsPerLine != nullptr) variantsPerLine->push_back(variants);
  }
}

std::string ReadMisspellingsDictionary(std::string_view programDirectory, MessageSink& sink,
                                       std::size_t maxBytes) {
  std::string path(programDirectory);
  path.append(kMisspellingsFileName);
  std::optional<std::string> file = ReadWholeFile(path, sink, maxBytes);
  if (!file) return {};
  file->resize(std::min(file->find('\0'), file->size()));
  if (const std::size_t bad = FindInvalidUtf8(*file); bad != npos) {
    sink.ShowError(InvalidUtf8FileMessage(path, bad));
    return {};
  }
  return std::move(*file);
}

}  // namespace tamberlo

#include "engine/combinations.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/messages.h"

namespace tamberlo {

namespace {

// Calls emit(first, separator, second) for every base line, in list order.
template <typename Emit>
void ForEachBaseLine(std::span<const std::string_view> keywords,
                     std::span<const std::string_view> affixWords, AffixMode mode, Emit&& emit) {
  for (const std::string_view keyword : keywords)
    emit(keyword, std::string_view(), std::string_view());
  if (mode != AppendOnly) {
    for (const std::string_view affix : affixWords) {
      for (const std::string_view keyword : keywords) emit(affix, " ", keyword);
    }
  }
  if (mode != PrefixOnly) {
    for (const std::string_view affix : affixWords) {
      for (const std::string_view keyword : keywords) emit(keyword, " ", affix);
    }
  }
}

// Finds one pattern in texts in time linear in the text, whatever the two
// hold; built once per pattern, which must outlive it.
class Finder {
 public:
  explicit Finder(std::string_view pattern);
  // The first match at or after `from`, or npos.
  std::size_t Find(std::string_view text, std::size_t from) const;

 private:
  static constexpr std::size_t kShortPattern = 8;
  std::size_t FindShort(std::string_view text, std::size_t from) const;
  std::string_view pattern_;
  std::vector<std::size_t> border_;
};

// A plain find compares the whole pattern at each place its first byte
// occurs, which costs text x pattern on near misses (a pattern of 8,000 "a"
// and a "b" in lines of 16,000 "a"). Short patterns keep it, as their cost per
// place is bounded by their length. Longer ones use Knuth-Morris-Pratt, which
// never reads a text byte twice, and skip with memchr to the next place the
// pattern can start.
Finder::Finder(std::string_view pattern) : pattern_(pattern) {
  if (pattern_.size() <= kShortPattern) return;
  // border_[q]: the length of the longest proper border of pattern[0, q].
  border_.assign(pattern_.size(), 0);
  std::size_t k = 0;
  for (std::size_t q = 1; q < pattern_.size(); ++q) {
    while (k > 0 && pattern_[q] != pattern_[k]) k = border_[k - 1];
    if (pattern_[q] == pattern_[k]) ++k;
    border_[q] = k;
  }
}

std::size_t Finder::Find(std::string_view text, std::size_t from) const {
  if (pattern_.size() <= kShortPattern) return FindShort(text, from);
  std::size_t matched = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    if (matched == 0) {
      const void* next = std::memchr(text.data() + i, pattern_[0], text.size() - i);
      if (next == nullptr) return std::string_view::npos;
      i = static_cast<std::size_t>(static_cast<const char*>(next) - text.data());
    }
    while (matched > 0 && text[i] != pattern_[matched]) matched = border_[matched - 1];
    if (text[i] == pattern_[matched]) ++matched;
    if (matched == pattern_.size()) return i + 1 - matched;
  }
  return std::string_view::npos;
}

// Lines are short and matches may be dense, so a byte loop beats a library
// call per place; its cost per place is bounded by the pattern's length.
std::size_t Finder::FindShort(std::string_view text, std::size_t from) const {
  const std::size_t size = pattern_.size();
  if (text.size() < size) return std::string_view::npos;
  const char first = pattern_[0];
  for (std::size_t i = from; i + size <= text.size(); ++i) {
    if (text[i] != first) continue;
    std::size_t k = 1;
    while (k < size && text[i + k] == pattern_[k]) ++k;
    if (k == size) return i;
  }
  return std::string_view::npos;
}

std::size_t CountMatches(std::string_view text, const Finder& finder, std::size_t patternSize) {
  std::size_t count = 0;
  for (std::size_t at = finder.Find(text, 0); at != std::string_view::npos;
       at = finder.Find(text, at + patternSize)) {
    ++count;
  }
  return count;
}

// Copies a piece of a line: most are a few bytes, where a loop beats a
// library call.
char* CopyPiece(char* to, std::string_view piece) {
  if (piece.size() > 16) {
    std::memcpy(to, piece.data(), piece.size());
    return to + piece.size();
  }
  for (const char c : piece) *to++ = c;
  return to;
}

// Appends `text` rewritten; `matches` is how many times `from` occurs in it,
// so the rewritten size is known before it is written. Into a list, or into
// a plain string for ReplaceAll.
template <typename Text>
void AppendReplaced(std::string_view text, const Finder& finder, std::string_view from,
                    std::string_view to, std::size_t matches, Text& out) {
  const std::size_t start = out.size();
  out.resize(start + text.size() + matches * to.size() - matches * from.size());
  char* at = out.data() + start;
  std::size_t position = 0;
  for (std::size_t match = finder.Find(text, 0); match != std::string_view::npos;
       match = finder.Find(text, position)) {
    at = CopyPiece(at, text.substr(position, match - position));
    at = CopyPiece(at, to);
    position = match + from.size();
  }
  CopyPiece(at, text.substr(position));
}

// Cannot change any line, so it cannot add one.
bool ChangesNothing(const Substitution& substitution) {
  return substitution.from.empty() || substitution.from == substitution.to;
}

}  // namespace

void ReplaceAll(std::string_view text, std::string_view from, std::string_view to,
                std::string& rewritten) {
  rewritten.clear();
  if (from.empty()) {
    rewritten.append(text);
    return;
  }
  const Finder finder(from);
  AppendReplaced(text, finder, from, to, CountMatches(text, finder, from.size()), rewritten);
}

bool WithinPermutationLimit(std::size_t keywords, std::size_t affixWords, std::size_t substitutions,
                            MessageSink& sink) {
  // Each factor is at most 121, so the product cannot overflow.
  if ((substitutions + 1) * (affixWords + 1) * keywords < kMaxPermutations) return true;
  sink.ShowError(kTooManyPermutationsMessage);
  return false;
}

// A line with a match always changes: a rewrite either changes its length or,
// from and to being as long and different, the bytes of its first match.
Combinations::Combinations(std::span<const std::string_view> keywords,
                           std::span<const std::string_view> affixWords,
                           std::span<const Substitution> substitutions, AffixMode mode,
                           std::string_view lineEnd)
    : keywords_(keywords),
      affixWords_(affixWords),
      substitutions_(substitutions),
      mode_(mode),
      lineEnd_(lineEnd) {
  std::string candidate;  // reused for every line, so no line allocates
  ForEachBaseLine(keywords_, affixWords_, mode_,
                  [&](std::string_view first, std::string_view separator, std::string_view second) {
                    size_.bytes +=
                        first.size() + separator.size() + second.size() + lineEnd_.size();
                    ++size_.lines;
                  });
  baseLines_ = size_.lines;
  matches_.reserve(substitutions_.size() * baseLines_);
  for (const Substitution& substitution : substitutions_) {
    if (ChangesNothing(substitution)) {
      matches_.insert(matches_.end(), baseLines_, 0);
      continue;
    }
    const Finder finder(substitution.from);
    ForEachBaseLine(
        keywords_, affixWords_, mode_,
        [&](std::string_view first, std::string_view separator, std::string_view second) {
          candidate.assign(first).append(separator).append(second);
          AppendLineEnd(candidate, lineEnd_);
          const std::size_t count = CountMatches(candidate, finder, substitution.from.size());
          matches_.push_back(static_cast<std::uint32_t>(count));
          if (count == 0) return;
          size_.bytes +=
              candidate.size() + count * substitution.to.size() - count * substitution.from.size();
          ++size_.lines;
        });
  }
}

void Combinations::AppendTo(ListText& out) const {
  ForEachBaseLine(
      keywords_, affixWords_, mode_,
      [this, &out](std::string_view first, std::string_view separator, std::string_view second) {
        out.append(first).append(separator).append(second);
        AppendLineEnd(out, lineEnd_);
      });
  std::string candidate;
  auto matches = matches_.begin();
  for (const Substitution& substitution : substitutions_) {
    if (ChangesNothing(substitution)) {
      matches += static_cast<std::ptrdiff_t>(baseLines_);
      continue;
    }
    // Built again rather than kept: one table at a time, not one per substitution.
    const Finder finder(substitution.from);
    ForEachBaseLine(
        keywords_, affixWords_, mode_,
        [&](std::string_view first, std::string_view separator, std::string_view second) {
          const std::uint32_t count = *matches++;
          if (count == 0) return;
          candidate.assign(first).append(separator).append(second);
          AppendLineEnd(candidate, lineEnd_);
          AppendReplaced(candidate, finder, substitution.from, substitution.to, count, out);
        });
  }
}

void Combinations::AppendOrigins(std::vector<LineOrigin>& origins) const {
  const std::size_t first = origins.size();
  const auto keywords = static_cast<std::uint16_t>(keywords_.size());
  for (std::uint16_t seed = 0; seed < keywords; ++seed) origins.push_back({.seed = seed});
  for (const AffixSide side : {AffixSide::Before, AffixSide::After}) {
    if (side == AffixSide::Before ? mode_ == AppendOnly : mode_ == PrefixOnly) continue;
    for (std::uint16_t word = 0; word < affixWords_.size(); ++word) {
      for (std::uint16_t seed = 0; seed < keywords; ++seed) {
        origins.push_back({.seed = seed, .word = word, .side = side});
      }
    }
  }
  auto matches = matches_.begin();
  for (std::size_t substitution = 0; substitution < substitutions_.size(); ++substitution) {
    for (std::size_t line = 0; line < baseLines_; ++line) {
      if (*matches++ == 0) continue;
      LineOrigin origin = origins[first + line];
      origin.kind = LineKind::Substitution;
      origins.push_back(origin);
    }
  }
}

}  // namespace tamberlo

#include "engine/word_groups.h"

#include <cstring>
#include <limits>

namespace tamberlo {

namespace {

constexpr std::size_t kMaxSize = std::numeric_limits<std::size_t>::max();

std::optional<std::size_t> Multiply(std::size_t a, std::size_t b) {
  if (a != 0 && b > kMaxSize / a) return std::nullopt;
  return a * b;
}

std::optional<std::size_t> Add(std::optional<std::size_t> a, std::optional<std::size_t> b) {
  if (!a || !b || *b > kMaxSize - *a) return std::nullopt;
  return *a + *b;
}

// The product of every group's count but `skipped`'s (skipped = size: all).
std::optional<std::size_t> ProductOfCounts(std::span<const std::vector<std::string_view>> groups,
                                           std::size_t skipped) {
  std::optional<std::size_t> product = 1;
  for (std::size_t i = 0; i < groups.size() && product; ++i) {
    if (i != skipped) product = Multiply(*product, groups[i].size());
  }
  return product;
}

// Every line is its words, a space between two words, and its line end. Summed over
// the mix, a group's word stands in as many lines as the other groups make
// together; the lines of only empty words are the product of each group's
// count of empty words.
std::optional<TextSize> MixSize(std::span<const std::vector<std::string_view>> groups,
                                std::string_view lineEnd) {
  if (groups.empty()) return TextSize{};
  const std::optional<std::size_t> all = ProductOfCounts(groups, groups.size());
  if (!all) return std::nullopt;
  std::size_t allEmpty = 1;
  std::optional<std::size_t> wordBytes = 0;
  std::optional<std::size_t> words = 0;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    std::size_t bytes = 0;
    std::size_t nonEmpty = 0;
    for (std::string_view word : groups[i]) {
      bytes += word.size();
      if (!word.empty()) ++nonEmpty;
    }
    allEmpty *= groups[i].size() - nonEmpty;
    const std::optional<std::size_t> others = ProductOfCounts(groups, i);
    if (!others) return std::nullopt;
    wordBytes = Add(wordBytes, Multiply(bytes, *others));
    words = Add(words, Multiply(nonEmpty, *others));
  }
  const std::size_t lines = *all - allEmpty;
  // Spaces: one fewer than the words of each line that has any.
  const std::optional<std::size_t> bytes =
      Add(Add(wordBytes, *words - lines), Multiply(lines, lineEnd.size()));
  if (!bytes) return std::nullopt;
  return TextSize{*bytes, lines};
}

// Lines are written into a small buffer that stays in the cache and moved to
// the result a buffer at a time: one append per 64 KiB rather than three
// per line, and no line is ever written twice into the result's fresh pages.
class MixWriter {
 public:
  MixWriter(ListText& out, std::vector<std::string_view>* lines, std::string_view lineEnd)
      : out_(out), lines_(lines), lineEnd_(lineEnd) {}
  ~MixWriter() { Flush(); }
  MixWriter(const MixWriter&) = delete;
  MixWriter& operator=(const MixWriter&) = delete;

  // `prefix` then `last` then the line end; `last` already holds its leading space.
  void Line(std::string_view prefix, std::string_view last) {
    const std::size_t size = prefix.size() + last.size() + lineEnd_.size();
    if (size > kBufferSize - used_) Flush();
    if (size > kBufferSize) {
      Note(out_.size(), size - lineEnd_.size());
      out_.append(prefix).append(last).append(lineEnd_);
      return;
    }
    Note(out_.size() + used_, size - lineEnd_.size());
    char* at = buffer_ + used_;
    std::memcpy(at, prefix.data(), prefix.size());
    std::memcpy(at + prefix.size(), last.data(), last.size());
    WriteLineEnd(at + prefix.size() + last.size(), lineEnd_);
    used_ += size;
  }

 private:
  static constexpr std::size_t kBufferSize = std::size_t{1} << 16;

  // The view of a line at `offset` of the result, which is reserved up front.
  void Note(std::size_t offset, std::size_t size) {
    if (lines_ != nullptr) lines_->emplace_back(out_.data() + offset, size);
  }
  void Flush() {
    out_.append(buffer_, used_);
    used_ = 0;
  }

  ListText& out_;
  std::vector<std::string_view>* lines_;
  std::string_view lineEnd_;
  char buffer_[kBufferSize];
  std::size_t used_ = 0;
};

// Walks the groups before the last like an odometer, keeping the words chosen
// so far joined in `prefix`, and writes one line per word of the last group.
class MixWalk {
 public:
  MixWalk(std::span<const std::vector<std::string_view>> groups, MixWriter& writer)
      : groups_(groups), writer_(writer) {
    // The last group's words with the space that joins them to a prefix.
    for (std::string_view word : groups.back()) {
      joined_.push_back(word.empty() ? std::string() : " " + std::string(word));
    }
  }

  void Run() { Choose(0); }

 private:
  void Choose(std::size_t group) {
    if (group + 1 == groups_.size()) {
      WriteLast();
      return;
    }
    const std::size_t kept = prefix_.size();
    for (std::string_view word : groups_[group]) {
      if (!word.empty()) {
        if (!prefix_.empty()) prefix_ += ' ';
        prefix_ += word;
      }
      Choose(group + 1);
      prefix_.resize(kept);
    }
  }

  void WriteLast() {
    for (std::size_t i = 0; i < joined_.size(); ++i) {
      std::string_view last = joined_[i];
      // With nothing before it, the word needs no space; with nothing at
      // all, there is no line.
      if (prefix_.empty()) {
        if (last.empty()) continue;
        last.remove_prefix(1);
      }
      writer_.Line(prefix_, last);
    }
  }

  std::span<const std::vector<std::string_view>> groups_;
  MixWriter& writer_;
  std::vector<std::string> joined_;
  std::string prefix_;
};

}  // namespace

std::vector<std::string_view> ParseWordGroup(std::string_view text) {
  std::vector<std::string_view> words;
  bool emptyAdded = false;
  bool blankPending = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    const bool lastLine = end == std::string_view::npos;
    text.remove_prefix(lastLine ? text.size() : end + 1);
    if (line.empty()) {
      blankPending = true;
      continue;
    }
    if (blankPending && !emptyAdded) {
      words.emplace_back();
      emptyAdded = true;
    }
    blankPending = false;
    words.push_back(line);
  }
  // A blank line after the last word, beyond the final line end, is one too.
  if (blankPending && !emptyAdded && !words.empty()) words.emplace_back();
  return words;
}

WordMix::WordMix(std::span<const std::vector<std::string_view>> groups, std::string_view lineEnd)
    : groups_(groups), lineEnd_(lineEnd), size_(MixSize(groups, lineEnd)) {}

void WordMix::AppendTo(ListText& out, std::vector<std::string_view>* lines) const {
  if (groups_.empty() || !size_ || size_->lines == 0) return;
  MixWriter writer(out, lines, lineEnd_);
  MixWalk(groups_, writer).Run();
}

}  // namespace tamberlo

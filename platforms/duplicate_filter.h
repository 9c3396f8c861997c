#pragma once

// Finds repeated keywords in a list without copying it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platforms/keyword_line.h"
#include "platforms/platform_rules.h"

namespace tamberlo::platforms {

// Two keywords are the same when both are negatives or neither is (a line's
// leading "-", as ParseListLine reads it), their match types are equal and
// their texts have the same DuplicateKey for the platform (for both, without
// one).
//   "Hotel Paris", "hotel  paris"  ->  the same
//   "[hotel]", "\"hotel\""         ->  different
//   "hotel", "-hotel"              ->  different
//   "ĆWIEK", "ćwiek"               ->  the same
//   "-hotel", "-\"hotel\"", Microsoft Advertising  ->  the same (both are
//       written as phrase negatives there)
//
// It remembers a keyword by where its line starts in the list, in a table of
// 8-byte slots at most two thirds full (8 to 16 bytes a line), so the list
// must outlive the filter and stay unchanged. The table asks for 2 MB pages
// where the system gives them: its probes go anywhere in it, and with 4 KB
// pages nearly every one also misses the address translation cache.
class DuplicateFilter {
 public:
  // `expectedLines` sizes the table so that it need not grow. With
  // `allNegative` every line counts as a negative, as an export that makes
  // every keyword one writes it.
  DuplicateFilter(std::string_view list, std::size_t expectedLines,
                  std::optional<Platform> platform = std::nullopt, bool allNegative = false);

  // True the first time a keyword is seen, false for every repeat. `line` is
  // a line of the list as ForEachLine gives it, trimmed or not.
  bool IsFirst(std::string_view line) { return IsFirst(line, HashOf(line)); }

  // The same in two steps, for a caller that looks a few lines ahead: the
  // table is far larger than any cache, so asking for a line's slot while
  // earlier lines are decided hides most of the wait for memory.
  //   hash = HashOf(line); Prefetch(hash); ... IsFirst(line, hash)
  std::size_t HashOf(std::string_view line);
  void Prefetch(std::size_t hash) const;
  bool IsFirst(std::string_view line, std::size_t hash);

 private:
  std::size_t HashOfKeyword(const ListLine& line);
  ListLine Parsed(std::string_view line) const;
  ListLine LineAt(std::uint64_t slot) const;
  bool Same(const ListLine& stored, const ListLine& line);
  void Grow();

  std::string_view list_;
  std::optional<Platform> platform_;
  bool allNegative_ = false;
  // Zero-filled slots in pages of their own.
  class Slots {
   public:
    explicit Slots(std::size_t count);
    ~Slots();
    Slots(Slots&& other) noexcept;
    Slots& operator=(Slots&& other) noexcept;

    std::uint64_t& operator[](std::size_t at) { return data_[at]; }
    const std::uint64_t& operator[](std::size_t at) const { return data_[at]; }
    std::size_t size() const { return count_; }

   private:
    std::uint64_t* data_ = nullptr;
    std::size_t count_ = 0;
    std::size_t mappedBytes_ = 0;
  };

  Slots slots_;  // 0 empty, else (line offset + 1) << 16 | tag
  std::size_t used_ = 0;
  std::string key_;  // scratch for keys
  std::string storedKey_;
};

}  // namespace tamberlo::platforms

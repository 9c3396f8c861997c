#pragma once

// Finds repeated keywords in a list without copying it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platforms/keyword_line.h"

namespace tamberlo::platforms {

// Two keywords are the same when their match types are equal and their texts
// are equal after lower-casing A-Z and the Latin-1 capitals the typo pass
// lower-cases; both platforms match keywords regardless of capitals.
//   "Hotel Paris", "hotel paris"   ->  the same
//   "[hotel]", "\"hotel\""         ->  different
//   "HÔTEL", "hôtel"               ->  the same
//
// It remembers a keyword by where its line starts in the list, 8 bytes a
// slot, so the list must outlive the filter and stay unchanged.
class DuplicateFilter {
 public:
  // `expectedLines` sizes the table so that it need not grow.
  DuplicateFilter(std::string_view list, std::size_t expectedLines);

  // True the first time a keyword is seen, false for every repeat. `line` is
  // a line of the list as ForEachLine gives it, trimmed or not.
  bool IsFirst(std::string_view line);

 private:
  std::size_t HashOf(Keyword keyword);
  Keyword KeywordAt(std::uint64_t slot) const;
  bool SameAsLowered(Keyword stored, Keyword keyword);
  void Grow();

  std::string_view list_;
  std::vector<std::uint64_t> slots_;  // 0 empty, else (line offset + 1) << 16 | tag
  std::size_t used_ = 0;
  std::string lowered_;  // the lower-cased text of the keyword being looked up
  std::string scratch_;
};

}  // namespace tamberlo::platforms

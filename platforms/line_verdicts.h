#pragma once

// What an export does with each line of a list, worked out for the whole list
// before anything is written, on several threads where the machine has them:
// written, or left out and why.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platforms/ad_groups.h"
#include "platforms/keyword_line.h"
#include "platforms/platform_rules.h"

namespace tamberlo::platforms {

// A line's verdict: kWritten, or the reason it is left out, in the order the
// reasons are tried (ExportList's DropReason + 1).
using LineVerdict = std::uint8_t;
inline constexpr LineVerdict kWritten = 0;
inline constexpr LineVerdict kEmptyVerdict = 1;
inline constexpr LineVerdict kDuplicateVerdict = 7;

struct VerdictRules {
  std::optional<Platform> check{};  // leave out what it rejects
  bool removeDuplicates = false;
  // Whose rules make two keywords the same (DuplicateKey); none: both's.
  std::optional<Platform> keyPlatform{};
  bool allNegative = false;  // every line counts as a negative
  // With it, repeats are looked for within each of its ad groups only; it
  // reads the origins on a copy per thread.
  const AdGroupPlan* adGroups = nullptr;
  const LineOrigins* origins = nullptr;
  std::size_t threads = 1;
};

// The first problem of a line as ParseListLine read it, before duplicates:
// kEmptyVerdict for an empty keyword, the check's reason, or kWritten.
//   {"", Broad}, no check               ->  kEmptyVerdict
//   {"a(b", Broad}, GoogleAds check     ->  the "character not accepted" verdict
LineVerdict VerdictBeforeDuplicates(const ListLine& line, std::optional<Platform> check);

// A part of a list that ends after a line end (the last part at the list's
// end), and where its lines begin in the list's count.
struct ListStretch {
  std::string_view text;
  std::size_t firstLine = 0;
  std::size_t lines = 0;
};

// The list cut after the first line end from every `bytes` on, each part's
// lines counted on `threads`: the list's lines are counted once, and the
// parts are what DecideLines and a writer on threads share out.
//   "a\r\nb\nc", 2 bytes  ->  {"a\r\n", 0, 1}, {"b\n", 1, 1}, {"c", 2, 1}
std::vector<ListStretch> SplitIntoStretches(std::string_view list, std::size_t bytes,
                                            std::size_t threads);

// Every line's verdict, in list order (lines as ForEachLine gives them). Two
// keywords are the same when both are negatives or neither is, their match
// types are equal and their texts have the same DuplicateKey; the first of
// them is written, the rest get kDuplicateVerdict. Only a keyword that passes
// the check counts, so a rejected line hides no later one.
//   "a\r\nA\r\n[a]\r\n", removeDuplicates  ->  {kWritten, kDuplicateVerdict, kWritten}
//   "hotel\r\n-hotel", removeDuplicates    ->  {kWritten, kWritten}
//   "-hotel\r\n-\"hotel\"", for Microsoft Advertising  ->  {kWritten, kDuplicateVerdict}
//       (both are written as phrase negatives there)
//
// The threads take the list's `stretches` (SplitIntoStretches) one at a
// time as each finishes the last, so that a thread the system runs less
// holds up none of the others. Repeats are found by hash: each keyword's
// hash sends it to one of many small tables, so that every table stays in
// cache while it is searched, instead of one table far larger than any
// cache taking a trip to memory (and, with the system's pages, to its page
// tables) for every line; of the keywords alike in a table the one on the
// first line is kept, in whatever order the threads filled it. It holds 12
// bytes a keyword (24 for a list of 4 GB or more) and one a line.
std::vector<LineVerdict> DecideLines(std::string_view list,
                                     const std::vector<ListStretch>& stretches,
                                     const VerdictRules& rules);

// The threads worth using for `lines` lines on this machine: the processors
// this process may run on, at most 8, and one for a short list.
std::size_t ThreadsFor(std::size_t lines);

}  // namespace tamberlo::platforms

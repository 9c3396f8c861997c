#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/message_sink.h"

namespace tamberlo {

// The data file that MakeCommonTypos reads from the program directory.
inline constexpr std::string_view kMisspellingsFileName = "Misspellings.text";

// The pairs of a misspellings dictionary D ("title\r\nwrong->right\r\n..."),
// indexed once so that each word costs one hash look-up instead of two passes
// over D. A pair line is found through its line breaks: the left side must
// directly follow a CR LF and the right side must be directly followed by one.
//
// Replacements(w) lists, in D order, the replacement of every "\r\n" w "->"
// (the text after the arrow up to the next "\r\n"; none when no "\r\n"
// follows), then, in D order, the replacement of every "->" w "\r\n" (the
// text from the start of the arrow's line up to the arrow; none when empty).
//   D "\r\nhotel->hotle\r\nhotl->hotel\r\n":
//     Replacements("hotel") -> {"hotle", "hotl"}, Replacements("hotle") -> {"hotel"}
//
// Views point into `dictionary`, which must outlive the index. Keys that no
// word can equal (empty, holding a space, or longer than `maxKeyLength`) are
// left out; the cap keeps a dictionary of long arrow-filled lines from costing
// more than the words it is looked up with.
class MisspellingIndex {
 public:
  explicit MisspellingIndex(std::string_view dictionary,
                            std::size_t maxKeyLength = std::string_view::npos);

  // `word` is one word of a list line, so it holds no space and no LF.
  std::span<const std::string_view> Replacements(std::string_view word) const;

 private:
  // The replacements grouped by key: for each key its left-side ones, then
  // its right-side ones, each group in dictionary order.
  std::vector<std::string_view> replacements_;
  // Key -> group number; group g is replacements_[groupStart_[g], groupStart_[g + 1]).
  std::unordered_map<std::string_view, std::size_t> groupOfKey_;
  std::vector<std::size_t> groupStart_;
};

// The variants of every line of `listText` (its SplitLines): for each word,
// left to right (only the space byte separates words), one line per
// replacement with that word replaced and everything else kept, each followed
// by CR LF. `dictionary` is D, already cut at its first NUL.
//   "cheap accomodation london" with D "\r\naccomodation->accommodation\r\n"
//       ->  "cheap accommodation london\r\n"
std::string ExpandMisspellings(std::string_view listText, std::string_view dictionary);

// The variants of every line of `listText` found through the pairs of
// programDirectory + "Misspellings.text", each followed by CR LF. The file is
// read anew at every call; when it cannot be read "Unable to read file: <path>"
// is shown and the result is empty. An empty file, or one starting with a NUL,
// gives nothing silently.
std::string MakeCommonTypos(std::string_view listText, std::string_view programDirectory,
                            MessageSink& sink);

}  // namespace tamberlo

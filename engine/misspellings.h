#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/message_sink.h"
#include "engine/text.h"

namespace tamberlo {

// The data file that ReadMisspellingsDictionary reads from the program directory.
inline constexpr std::string_view kMisspellingsFileName = "Misspellings.text";

// The pairs of a misspellings dictionary D ("title\r\nwrong->right\r\n...")
// whose key is one of a list's words, found in one pass over D. A list holds
// a few hundred distinct words and D may hold millions of pairs, so the words
// are indexed, not D: memory follows the words and the pairs found. A pair
// line is found through its line breaks: the left side must directly follow a
// CR LF and the right side must be directly followed by one.
//
// Replacements(w) lists, in D order, the replacement of every "\r\n" w "->"
// (the text after the arrow up to the next "\r\n"; none when no "\r\n"
// follows), then, in D order, the replacement of every "->" w "\r\n" (the
// text from the start of the arrow's line up to the arrow; none when empty).
//   D "\r\nhotel->hotle\r\nhotl->hotel\r\n", words {"hotel", "hotle"}:
//     Replacements("hotel") -> {"hotle", "hotl"}, Replacements("hotle") -> {"hotel"}
//
// Views point into `dictionary`, which must outlive the index. A word may be
// given more than once; a word never holds a space or an LF.
class MisspellingIndex {
 public:
  MisspellingIndex(std::string_view dictionary, std::span<const std::string_view> words);

  // Empty for a word that was not given.
  std::span<const std::string_view> Replacements(std::string_view word) const;

  // The same through the number of the i-th word given, without a hash
  // look-up; equal words share a number.
  std::uint32_t NumberOfGiven(std::size_t i) const { return givenNumbers_[i]; }
  std::span<const std::string_view> Replacements(std::uint32_t number) const;
  // The total length of Replacements(number).
  std::size_t ReplacementBytes(std::uint32_t number) const;
  // Whether any replacement found holds `byte`.
  bool ReplacementsHold(char byte) const;

 private:
  struct Group {
    std::size_t start = 0;  // into replacements_
    std::size_t count = 0;
    std::size_t bytes = 0;
  };
  void FindPairs(std::string_view dictionary);

  // Word -> its number; its groups are 2 x number, + 1 for the right-side ones.
  std::unordered_map<std::string_view, std::uint32_t> wordNumber_;
  std::vector<std::uint32_t> givenNumbers_;
  std::uint64_t wordLengths_ = 0;  // bit n: some word is n bytes long (63: 63 or more)
  // One group per word: its left-side replacements, then its right-side ones,
  // each in dictionary order.
  std::vector<Group> groups_;
  std::vector<std::string_view> replacements_;
};

// The variants of every line of `listText` (its SplitLines): for each word,
// left to right (only the space byte separates words), one line per
// replacement with that word replaced and everything else kept, each followed
// by `lineEnd`. `dictionary` is D, already cut at its first NUL. Made in two
// steps, so that a caller can size the text exactly before it is written into
// the caller's own string. `listText` and `dictionary` must outlive the pass.
//   "cheap accomodation london" with D "\r\naccomodation->accommodation\r\n"
//       ->  AppendTo "cheap accommodation london\r\n"
class MisspellingPass {
 public:
  MisspellingPass(std::string_view listText, std::string_view dictionary,
                  std::string_view lineEnd = kLineEnd);
  TextSize Size() const;
  // Whether a replacement holds an LF (D may mix CR LF and bare LF line ends),
  // so that a list with LF line ends cannot tell the variants' lines apart.
  bool VariantsHoldLineFeeds() const { return index_.ReplacementsHold('\n'); }
  // Appends the variants; `out` must not hold `listText`. With
  // `variantsPerLine`, also how many variants each line gave, in order.
  void AppendTo(ListText& out, std::vector<std::uint32_t>* variantsPerLine = nullptr) const;

 private:
  std::vector<std::string_view> lines_;
  MisspellingIndex index_;
  std::string_view lineEnd_;
};

// D as the common-typos pass uses it: programDirectory + "Misspellings.text" cut at
// its first NUL. When the file cannot be read, or is not UTF-8 up to that
// NUL, the reason is shown and the result is empty, as it is, silently, for
// an empty file. A file larger than `maxBytes` (0: no limit) throws
// std::bad_alloc before it is read.
std::string ReadMisspellingsDictionary(std::string_view programDirectory, MessageSink& sink,
                                       std::size_t maxBytes = 0);

}  // namespace tamberlo

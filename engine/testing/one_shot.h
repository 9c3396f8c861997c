#pragma once

// Each pass of the engine as one call that returns its whole text, for the
// tests, the benchmarks and the fuzz targets, which set them beside the
// literal algorithms of tests/reference. A build never calls these: it sizes
// its one result first and has each pass write into it (Combinations,
// AllTyposPass, MisspellingPass, AppendMatchTypes).

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/affix_mode.h"
#include "engine/input_parsing.h"
#include "engine/message_sink.h"

namespace tamberlo {

// The working list of Combinations, or nullopt, after showing why, when the
// permutation limit is reached.
//   {"hotel"}, {"cheap"}, {}, PrefixAndAppend
//       ->  "hotel\r\ncheap hotel\r\nhotel cheap\r\n"
std::optional<std::string> GenerateCombinations(std::span<const std::string_view> keywords,
                                                std::span<const std::string_view> affixWords,
                                                std::span<const Substitution> substitutions,
                                                AffixMode mode, MessageSink& sink);

// The all-typos pass's text on its own.
//   "x\r\n-\r\n"  ->  "z\r\nc\r\nd\r\ns\r\n\r\nxx\r\n\r\n--\r\n"
std::string MakeAllTypos(std::string_view listText);

// The misspelling pass's text on its own.
//   "cheap accomodation london" with D "\r\naccomodation->accommodation\r\n"
//       ->  "cheap accommodation london\r\n"
std::string ExpandMisspellings(std::string_view listText, std::string_view dictionary);

// ExpandMisspellings through programDirectory + "Misspellings.text", read
// anew at every call by ReadMisspellingsDictionary: when it cannot be read
// "Unable to read file: <path>" is shown and the result is empty. An empty
// file, or one starting with a NUL, gives nothing silently.
std::string MakeCommonTypos(std::string_view listText, std::string_view programDirectory,
                            MessageSink& sink);

// The phrase-match block (each line in double quotes) followed by the
// exact-match block (each line in square brackets), each empty when its flag
// is off. `workingList` is lines each followed by CR LF.
//   "a\r\nb c\r\n", quoted  ->  "\"a\"\r\n\"b c\"\r\n"
std::string DecorateMatchTypes(std::string_view workingList, bool quoted, bool bracketed);

}  // namespace tamberlo

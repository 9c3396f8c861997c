#pragma once

// Inputs for the scaling rows of the benchmark, made here rather than carried:
// each one is the shape where a cost used to grow faster than the output.

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/list_builder.h"

namespace tamberlo::bench {

// A misspellings data file of `pairs` pairs: a title line, the pairs of the
// data file `source` that a word of `listText` looks up (on either side),
// spread evenly, and filler pairs of made-up words that no list word equals;
// every line CR LF ended. So the file gives `listText` the variants that
// `source` gives it, in the same order.
std::string MisspellingsFile(std::string_view source, std::string_view listText, std::size_t pairs);

// 82 keywords of `length` x "a" and 120 substitutions of length/2 x "a" + "b":
// every substitution nearly matches everywhere and never matches.
ListRequest NearMissSubstitutions(std::size_t length);

// 82 keywords of 100 words each and 120 substitutions that rewrite every
// word, so each rewritten line carries 100 matches.
ListRequest HundredMatchesPerLine();

// One keyword line of 100,000 characters with all typos; `nonAscii` puts one
// two-byte letter in it.
ListRequest LongLineAllTypos(bool nonAscii);

// Five word groups (10, 10, 10, 100 and 100 words) that mix to 10,000,000
// lines, with nothing else.
ListRequest FiveWordGroups();

}  // namespace tamberlo::bench

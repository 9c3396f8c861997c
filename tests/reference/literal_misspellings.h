#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tamberlo::reference {

// The misspelling look-up done the slow, obvious way: for each word, one pass
// over the dictionary for its left-side matches and one for its right-side
// matches, each search resuming one past the previous match. The engine's
// index must give exactly the same results.

// A word's replacements: its left-side ones, then its right-side ones, each in
// dictionary order.
//   D "\r\nhotel->hotle\r\nhotl->hotel\r\n", word "hotel"  ->  {"hotle", "hotl"}
std::vector<std::string> LiteralReplacements(std::string_view dictionary, std::string_view word);

// The whole pass over a list text, as ExpandMisspellings does it.
std::string LiteralExpandMisspellings(std::string_view listText, std::string_view dictionary);

}  // namespace tamberlo::reference

#pragma once

#include <string>
#include <string_view>

namespace tamberlo {

// Every one-keystroke typo of every line of `listText`, each followed by
// CR LF; empty when the text has no non-blank line.
std::string MakeAllTypos(std::string_view listText);

}  // namespace tamberlo

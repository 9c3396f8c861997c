#pragma once

// Reading tamberlo-cli's input texts and finding the data file's directory.

#include <iosfwd>
#include <optional>
#include <string>

#include "cli/options.h"

namespace tamberlo::cli {

// One input text, BOM dropped and UTF-8 checked; an omitted option (no file)
// is empty text. "-" reads `in`. Reports on `err` and returns nothing when
// the file cannot be read or is not UTF-8.
//   "k.txt" holding "\xEF\xBB\xBFhotel\n"  ->  "hotel\n"
std::optional<std::string> ReadInputText(const std::optional<std::string>& file, std::istream& in,
                                         std::ostream& err);

// Where "Misspellings.text" is read from, ending in "/": --data-dir, else the
// directory of the running executable; empty if neither is known.
std::string ProgramDirectory(const Options& options);

}  // namespace tamberlo::cli

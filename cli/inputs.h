#pragma once

// Reading tamberlo-cli's input texts and finding the data file's directory.

#include <iosfwd>
#include <optional>
#include <string>

#include "cli/options.h"

namespace tamberlo::cli {

// Thrown by ReadInputText, once reported, for an input larger than the
// memory the program may use: the build stops as for a list that does not fit.
struct InputTooBig {};

// One input text, BOM dropped and UTF-8 checked; an omitted option (no file)
// is empty text. "-" reads `in`. Reports on `err` and returns nothing when
// the file cannot be read or is not UTF-8. Read within the memory budget: a
// regular file's size is checked first, a pipe or device is stopped where
// it would outgrow it ("There is not enough memory to create the list:
// /dev/zero is too big to read", then InputTooBig).
//   "k.txt" holding "\xEF\xBB\xBFhotel\n"  ->  "hotel\n"
std::optional<std::string> ReadInputText(const std::optional<std::string>& file, std::istream& in,
                                         std::ostream& err);

// Where "Misspellings.text" is read from, ending in "/": --data-dir, else the
// directory of the running executable; empty if neither is known.
std::string ProgramDirectory(const Options& options);

}  // namespace tamberlo::cli

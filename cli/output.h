#pragma once

// Writing the finished list: to standard output, or to the --output target.

#include <iosfwd>
#include <string>
#include <string_view>

namespace tamberlo::cli {

// In place: CR LF line breaks become LF; a lone CR inside a line stays.
//   "a\r\nb\rc\r\nd"  ->  "a\nb\rc\nd"
void UseLfLineBreaks(std::string& list);

// Writes `text` to `out` and flushes; false after reporting a failure.
bool WriteToStream(std::string_view text, std::ostream& out, std::ostream& err);

// Writes `list` to the file `target`, replacing it only once every byte is
// safely on disk; false after reporting a failure (the old file is intact).
bool WriteToFile(std::string_view list, const std::string& target, std::ostream& err);

}  // namespace tamberlo::cli

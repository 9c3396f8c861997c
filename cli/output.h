#pragma once

// Writing the finished list: to standard output, or to the --output target.

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamberlo::cli {

// Writes `text` to `out` and flushes; false after reporting a failure.
bool WriteToStream(std::string_view text, std::ostream& out, std::ostream& err);

// One file a run writes, and its bytes.
struct FileOutput {
  std::string name;
  std::string_view bytes;
};

// Writes every file whole before any takes its name: each is written to its
// new file and synced in order, then `toStream` (when given) goes to `out`,
// and only then are the new files renamed into place, in order and with no
// signal let in between (so a rejected file put first and the list last is
// renamed first, the list last). False after reporting a failure, which
// leaves every old file as it was (a list already sent down `out`, or into a
// device, cannot be called back).
//   {{"list.txt", "a\r\nb"}}, no stream  ->  true, list.txt holding "a\r\nb"
bool WriteTogether(const std::vector<FileOutput>& files, std::optional<std::string_view> toStream,
                   std::ostream& out, std::ostream& err);

}  // namespace tamberlo::cli

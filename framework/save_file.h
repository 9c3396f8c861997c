#pragma once

// Writing a whole file so that it is never found half written.

#include <string>
#include <string_view>

namespace tamberlo::framework {

// Writes `bytes` to a new file beside `path` and renames it over `path` once
// every byte is on disk; a failure leaves an existing file as it was.
// Returns the empty string, or why it failed, for a message.
//   SaveFile("/tmp/keywords.csv", "Campaign,...")  ->  ""
//   SaveFile("/no/such/dir/k.csv", "...")          ->  "No such file or directory"
std::string SaveFile(const std::string& path, std::string_view bytes);

}  // namespace tamberlo::framework

#pragma once

#include <string>
#include <string_view>

namespace tamberlo {

// Everything up to and including the last "/" of `path`, or empty when it has
// none.
//   "/usr/lib/tamberlo/tamberlo" -> "/usr/lib/tamberlo/", "tamberlo" -> ""
std::string GetFileDirectory(std::string_view path);

}  // namespace tamberlo

#pragma once

// Where the running program lives, for the files that ship beside it.

#include <string>
#include <string_view>

namespace tamberlo::os {

// Full path of the running executable with symbolic links resolved, or empty
// if the system will not say.
//   "/usr/bin/tamberlo-cli" (a link) -> "/usr/lib/tamberlo/tamberlo-cli"
std::string ExecutablePath();

// Everything up to and including the last "/" of `path`, or empty when it has
// none.
//   "/usr/lib/tamberlo/tamberlo" -> "/usr/lib/tamberlo/", "tamberlo" -> ""
std::string GetFileDirectory(std::string_view path);

// GetFileDirectory(ExecutablePath()): empty if unknown.
//   -> "/usr/lib/tamberlo/"
std::string ExecutableDirectory();

}  // namespace tamberlo::os

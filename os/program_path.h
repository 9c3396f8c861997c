#pragma once

// Where the running program lives, for the files that ship beside it.

#include <string>

namespace tamberlo::os {

// Full path of the running executable with symbolic links resolved, or empty
// if the system will not say.
//   "/usr/bin/tamberlo-cli" (a link) -> "/usr/lib/tamberlo/tamberlo-cli"
std::string ExecutablePath();

// The directory of ExecutablePath(), ending in "/"; empty if unknown.
//   -> "/usr/lib/tamberlo/"
std::string ExecutableDirectory();

}  // namespace tamberlo::os

#pragma once

#include <string>

namespace tamberlo::framework {

// Full path of the running executable with symbolic links resolved, or empty
// if the system will not say.
std::string GetModuleFileName();

}  // namespace tamberlo::framework

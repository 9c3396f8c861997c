#pragma once

// A few remembered values, kept per user under the program's name (on Linux
// in ~/.config/PROGRAM/PROGRAM.ini), as Windows programs keep theirs in
// their profile.

#include <string>
#include <string_view>

namespace tamberlo::framework {

// The value of `entry` in `section`, or `defaultValue` when none was written.
std::string GetProfileString(std::string_view section, std::string_view entry,
                             std::string_view defaultValue = {});
// False when the value could not be stored.
bool WriteProfileString(std::string_view section, std::string_view entry, std::string_view value);

}  // namespace tamberlo::framework

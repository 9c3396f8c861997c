#pragma once

// Where GetProfileString and WriteProfileString keep their values in a test.

#include <string>

namespace tamberlo::framework::testing {

// Keeps the remembered values in `directory` instead of the user's
// configuration folder, from the next read or write on.
//   UseProfileDirectory("/tmp/t")  ->  values in /tmp/t/PROGRAM/PROGRAM.ini
void UseProfileDirectory(const std::string& directory);

}  // namespace tamberlo::framework::testing

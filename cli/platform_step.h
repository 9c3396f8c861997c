#pragma once

// The step between the built list and the output for the ad platforms:
// --format, --check, --dedupe, --negative and --rejected.

#include <iosfwd>
#include <string>

#include "cli/options.h"

namespace tamberlo::cli {

// Replaces `list` by what the options ask for and, with --rejected, fills
// `rejected` with every keyword left out. One line on `err` per reason
// keywords were left out for:
//   "tamberlo-cli: left out 2 keywords: duplicate"
void ApplyPlatformStep(const Options& options, std::string& list, std::string& rejected,
                       std::ostream& err);

}  // namespace tamberlo::cli

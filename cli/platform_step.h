#pragma once

// The step between the built list and the output for the ad platforms:
// --format, --check, --dedupe, --negative, --status and --rejected.

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "engine/list_builder.h"

namespace tamberlo::cli {

// Replaces the built list by what the options ask for and, with --rejected, fills
// `rejected` with every keyword left out. One line on `err` per reason
// keywords were left out for, and for what was changed to fit the platform:
//   "tamberlo-cli: left out 2 keywords: duplicate"
//   "tamberlo-cli: 3 broad negatives written as phrase"
//   "tamberlo-cli: ad group 'Boston' split into 2 at 20,000 keywords"
// False, with a usage error reported and `list` left alone, when a name the
// split would make, or a filled final URL, is one the platform refuses. `fileStarts` gets where
// each file after the first begins in `list`, for a bulk file over its limits.
bool ApplyPlatformStep(const Options& options, BuildOutcome& outcome, std::string& rejected,
                       std::vector<std::size_t>& fileStarts, std::ostream& err);

// The same step written as it is made, a few megabytes at a time, into the
// --output file (and the numbered files of a bulk file over its limits),
// so the output is never held whole; with --rejected. `list` is the built
// list (its host's pages; `outcome` has its origins). Every file is written
// and synced before any takes its name, as WriteTogether does. True once all
// are in place; false after reporting why (the old files stay).
bool StreamPlatformStep(const Options& options, std::string_view list, BuildOutcome& outcome,
                        std::ostream& err);

// Whether the step can be streamed: --output names a regular file, or none yet.
bool StreamsToFile(const Options& options);

}  // namespace tamberlo::cli

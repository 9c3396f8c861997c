#pragma once

// tamberlo-cli: the list engine behind a command line, for scripts and for
// checking lists without a display.

#include <iosfwd>
#include <string>
#include <vector>

#include "platforms/export.h"

namespace tamberlo::cli {

// Exit statuses of run.
inline constexpr int kExitCreated = 0;  // the list was written (messages may have been shown)
inline constexpr int kExitStopped = 1;  // the engine stopped the build; nothing written
inline constexpr int kExitError = 2;    // usage, input or output error; nothing written

// Runs one invocation. `args[0]` is the program name; `in` is what "-" reads;
// the list goes to `out` (or to --output FILE), every message to `err`.
// Safe to call repeatedly in one process.
//   {"tamberlo-cli", "--keywords", "-", "--lf"} with in = "a\nb\n"
//   ->  out "a\nb\n", err "", returns kExitCreated
int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err);

// The same run with the export kept within `limits` instead of the
// platforms' own: a test reaches a split ad group or bulk file with a few
// lines rather than millions.
int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err, const platforms::ExportLimits& limits);

}  // namespace tamberlo::cli

#pragma once

// The dialog program's few arguments. They are handled before any window or
// display is needed, so they work over ssh and in scripts.

#include <optional>
#include <ostream>
#include <span>
#include <string_view>

namespace tamberlo {

// `args` without the program name. No arguments: nullopt, open the dialog.
// "--help" prints the usage and "--version" "tamberlo <version>" to `out`,
// status 0. Anything else, or more than one argument, is one line on `err`
// and status 2.
//   {"--version"}  -> "tamberlo 1.0.0.1\n", 0
//   {"-x"}         -> err "tamberlo: unknown option '-x' (see tamberlo --help)\n", 2
std::optional<int> RunCommandLine(std::span<const std::string_view> args, std::string_view version,
                                  std::ostream& out, std::ostream& err);

}  // namespace tamberlo

#include "app/command_line.h"

namespace tamberlo {

namespace {

constexpr std::string_view kUsage =
    "Usage: tamberlo [--help | --version]\n"
    "\n"
    "Opens the Tamberlo dialog: type seed keywords, choose prefix/append words,\n"
    "substitutions and options, and press Create List to put the keyword list on\n"
    "the clipboard. Ctrl+Tab and Ctrl+PageDown switch tabs; Esc closes the window.\n"
    "tamberlo-cli builds the same lists from files.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

int Reject(std::string_view arg, std::ostream& err) {
  const bool option = arg.starts_with('-');
  err << "tamberlo: " << (option ? "unknown option '" : "unexpected argument '") << arg
      << "' (see tamberlo --help)\n";
  return 2;
}

}  // namespace

std::optional<int> RunCommandLine(std::span<const std::string_view> args, std::string_view version,
                                  std::ostream& out, std::ostream& err) {
  if (args.empty()) return std::nullopt;
  const bool known = args[0] == "--help" || args[0] == "--version";
  if (!known) return Reject(args[0], err);
  if (args.size() > 1) return Reject(args[1], err);
  if (args[0] == "--help") {
    out << kUsage;
    return 0;
  }
  out << "tamberlo " << version << '\n';
  return 0;
}

}  // namespace tamberlo

#pragma once

// How tamberlo-cli words its own complaints, shared by every part of it.

#include <iosfwd>
#include <string>
#include <string_view>

namespace tamberlo::cli {

inline constexpr std::string_view kProgram = "tamberlo-cli";
// The file name that stands for standard input or standard output.
inline constexpr std::string_view kStandardStream = "-";

// A file as messages name it: "-" is "standard input".
std::string DisplayName(std::string_view file);

// "tamberlo-cli: PROBLEM" and a pointer to --help.
void ReportUsageError(std::string_view problem, std::ostream& err);

// "tamberlo-cli: WHAT FILE: REASON", with "-" shown as "standard input".
//   ("cannot read", "-", "Is a directory")
//       ->  "tamberlo-cli: cannot read standard input: Is a directory\n"
void ReportFileError(std::string_view what, std::string_view file, std::string_view reason,
                     std::ostream& err);

// 'text', for naming an argument in a message.
std::string Quoted(std::string_view text);

}  // namespace tamberlo::cli

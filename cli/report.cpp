#include "cli/report.h"

#include <ostream>
#include <string>
#include <string_view>

namespace tamberlo::cli {

std::string DisplayName(std::string_view file) {
  return file == kStandardStream ? std::string("standard input") : std::string(file);
}

void ReportUsageError(std::string_view problem, std::ostream& err) {
  err << kProgram << ": " << problem << "\nTry '" << kProgram << " --help' for more information.\n";
}

void ReportFileError(std::string_view what, std::string_view file, std::string_view reason,
                     std::ostream& err) {
  err << kProgram << ": " << what << ' ' << DisplayName(file) << ": " << reason << '\n';
}

std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.append("'").append(text).append("'");
  return quoted;
}

}  // namespace tamberlo::cli

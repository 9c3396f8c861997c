#include "cli/platform_step.h"

#include <cstddef>
#include <ostream>
#include <string>
#include <utility>

#include "cli/report.h"
#include "os/memory_budget.h"
#include "platforms/export.h"

namespace tamberlo::cli {
namespace {

void ReportDropped(const platforms::ExportResult& result, std::ostream& err) {
  for (std::size_t reason = 0; reason < platforms::kDropReasonCount; ++reason) {
    const std::size_t count = result.dropped[reason];
    if (count == 0) continue;
    err << kProgram << ": left out " << count << (count == 1 ? " keyword: " : " keywords: ")
        << platforms::DropReasonText(static_cast<platforms::DropReason>(reason)) << '\n';
  }
}

// "20,000"
std::string WithThousands(std::size_t number) {
  std::string digits = std::to_string(number);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

void ReportChanges(const Options& options, const platforms::ExportResult& result,
                   std::ostream& err) {
  if (const std::size_t count = result.broadNegativesAsPhrase; count != 0) {
    err << kProgram << ": " << count << (count == 1 ? " broad negative" : " broad negatives")
        << " written as phrase\n";
  }
  const std::string limit = WithThousands(options.exportOptions.limits.keywordsPerAdGroup);
  if (result.adGroupsSplit == 1) {
    err << kProgram << ": ad group " << Quoted(result.splitAdGroup) << " split into "
        << result.adGroupsFromSplits << " at " << limit << " keywords\n";
  } else if (result.adGroupsSplit > 1) {
    err << kProgram << ": " << result.adGroupsSplit << " ad groups split into "
        << result.adGroupsFromSplits << " at " << limit << " keywords\n";
  }
}

}  // namespace

bool ApplyPlatformStep(const Options& options, BuildOutcome& outcome, std::string& rejected,
                       std::vector<std::size_t>& fileStarts, std::ostream& err) {
  std::string& list = outcome.listText;
  platforms::ExportOptions exportOptions = options.exportOptions;
  exportOptions.origins = {&outcome.origins, outcome.seeds, outcome.affixWords};
  // Asked now, with the built list counted as in use.
  exportOptions.memoryBudget = os::MemoryBudget();
  std::string exported;
  platforms::ExportResult result = platforms::ExportList(
      list, exportOptions, exported, options.rejectedFile ? &rejected : nullptr);
  if (result.nameProblem) {
    ReportUsageError(platforms::NameProblemText(*result.nameProblem,
                                                *platforms::PlatformOf(exportOptions.format)),
                     err);
    return false;
  }
  // The built list goes before the caller writes, so both are never held
  // longer than the export takes.
  std::string().swap(list);
  outcome.origins = {};
  list = std::move(exported);
  fileStarts = std::move(result.fileStarts);
  ReportDropped(result, err);
  ReportChanges(options, result, err);
  return true;
}

}  // namespace tamberlo::cli

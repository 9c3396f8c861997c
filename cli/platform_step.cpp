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

}  // namespace

void ApplyPlatformStep(const Options& options, std::string& list, std::string& rejected,
                       std::ostream& err) {
  platforms::ExportOptions exportOptions = options.exportOptions;
  // Asked now, with the built list counted as in use.
  exportOptions.memoryBudget = os::MemoryBudget();
  std::string exported;
  const platforms::ExportResult result = platforms::ExportList(
      list, exportOptions, exported, options.rejectedFile ? &rejected : nullptr);
  // The built list goes before the caller writes, so both are never held
  // longer than the export takes.
  std::string().swap(list);
  list = std::move(exported);
  ReportDropped(result, err);
}

}  // namespace tamberlo::cli

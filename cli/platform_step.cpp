#include "cli/platform_step.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cli/report.h"
#include "os/memory_budget.h"
#include "os/output_file.h"
#include "platforms/export.h"
#include "platforms/export_changes.h"
#include "platforms/numbered_files_sink.h"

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

void ReportChanges(const Options& options, const platforms::ExportResult& result,
                   std::ostream& err) {
  for (const std::string& line :
       platforms::ExportChanges(result, options.exportOptions.limits.keywordsPerAdGroup)) {
    err << kProgram << ": " << line << '\n';
  }
}

// A name or final URL the platform would refuse is a usage error, reported
// here; true when there is one.
bool ReportRefused(const platforms::ExportResult& result, const platforms::ExportOptions& options,
                   std::ostream& err) {
  const platforms::Platform platform = *platforms::PlatformOf(options.format);
  if (result.nameProblem) {
    ReportUsageError(platforms::NameProblemText(*result.nameProblem, platform), err);
    return true;
  }
  if (result.finalUrlProblem) {
    ReportUsageError(platforms::FinalUrlProblemText(*result.finalUrlProblem, platform), err);
    return true;
  }
  if (result.labelsOverOneFile) {
    ReportUsageError(platforms::kLabelsOverOneFileText, err);
    return true;
  }
  if (result.negativesProblem) {
    ReportUsageError(
        platforms::NegativesProblemText(*result.negativesProblem, options.campaign, platform), err);
    return true;
  }
  return false;
}

using OutputFilesSink = platforms::NumberedFilesSink<os::OutputFile>;

bool ReportFailure(const std::string& name, const os::OutputFile& file, std::ostream& err) {
  ReportFileError("cannot write", name, file.failure(), err);
  return false;
}

// The rejected file and the list's files on disk, then renamed in that order.
bool FinishAndCommit(const Options& options, const std::string& rejected, OutputFilesSink& sink,
                     std::ostream& err) {
  std::unique_ptr<os::OutputFile> rejectedFile;
  std::vector<os::OutputFile*> inOrder;
  std::vector<std::string> names;
  if (options.rejectedFile) {
    rejectedFile = std::make_unique<os::OutputFile>(*options.rejectedFile);
    if (!rejectedFile->Write(rejected) || !rejectedFile->Finish()) {
      return ReportFailure(*options.rejectedFile, *rejectedFile, err);
    }
    inOrder.push_back(rejectedFile.get());
    names.push_back(*options.rejectedFile);
  }
  for (std::size_t file = 0; file < sink.files().size(); ++file) {
    if (!sink.files()[file]->Finish())
      return ReportFailure(sink.names()[file], *sink.files()[file], err);
    inOrder.push_back(sink.files()[file].get());
    names.push_back(sink.names()[file]);
  }
  const os::OutputFile* failed = os::CommitInOrder(inOrder);
  if (failed == nullptr) return true;
  const auto at =
      static_cast<std::size_t>(std::find(inOrder.begin(), inOrder.end(), failed) - inOrder.begin());
  return ReportFailure(names[at], *failed, err);
}

}  // namespace

bool StreamsToFile(const Options& options) {
  if (!options.outputFile || *options.outputFile == kStandardStream) return false;
  struct stat status {};
  return ::stat(options.outputFile->c_str(), &status) != 0 || S_ISREG(status.st_mode);
}

bool StreamPlatformStep(const Options& options, std::string_view list, BuildOutcome& outcome,
                        std::ostream& err) {
  platforms::ExportOptions exportOptions = options.exportOptions;
  exportOptions.origins = {&outcome.origins, outcome.seeds, outcome.affixWords};
  exportOptions.memoryBudget = os::MemoryBudget();
  OutputFilesSink sink(*options.outputFile);
  std::string rejected;
  const platforms::ExportResult result =
      platforms::ExportList(list, exportOptions, sink, options.rejectedFile ? &rejected : nullptr);
  if (ReportRefused(result, exportOptions, err)) return false;
  // A Unix text file ends its last line too; the CSV records all end.
  if (options.lf && result.written != 0 && sink.last() != '\n') sink.Write("\n");
  for (std::size_t file = 0; file < sink.files().size(); ++file) {
    if (!sink.files()[file]->ok())
      return ReportFailure(sink.names()[file], *sink.files()[file], err);
  }
  ReportDropped(result, err);
  ReportChanges(options, result, err);
  if (!FinishAndCommit(options, rejected, sink, err)) return false;
  if (sink.names().size() > 1) {
    std::string names;
    for (const std::string& name : sink.names())
      names.append(names.empty() ? "" : ", ").append(name);
    err << kProgram << ": the bulk file is over Microsoft Advertising's 4,000,000 rows or 100 MB, "
        << "written as " << sink.names().size() << " files: " << names << '\n';
  }
  return true;
}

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
  if (ReportRefused(result, exportOptions, err)) return false;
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

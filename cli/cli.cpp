#include "cli/cli.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <istream>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/inputs.h"
#include "cli/options.h"
#include "cli/output.h"
#include "cli/platform_step.h"
#include "cli/report.h"
#include "engine/list_builder.h"
#include "engine/messages.h"
#include "engine/text.h"
#include "os/list_pages.h"
#include "os/memory_budget.h"
#include "places/places.h"
#include "platforms/export.h"
#include "tamberlo_version.h"

namespace tamberlo::cli {
namespace {

class StreamSink final : public MessageSink {
 public:
  explicit StreamSink(std::ostream& err) : err_(err) {}
  void ShowError(std::string_view text) override { err_ << text << '\n' << std::flush; }

 private:
  std::ostream& err_;
};

// Says why the places are missing; a data file too big for memory stops the
// run as a too-big input does.
void ReportPlacesError(const std::string& error, bool tooBig, std::ostream& err) {
  if (!tooBig) {
    err << kProgram << ": " << error << '\n';
    return;
  }
  err << kNotEnoughMemoryMessage << ": " << error << '\n';
  throw InputTooBig();
}

// The affix text with each --places list added at its end, as the dialog's
// place buttons add theirs; nullopt once an unknown country or missing data
// has been reported.
std::optional<std::string> WithPlaces(std::string affix, const Options& options,
                                      std::ostream& err) {
  if (options.places.empty()) return affix;
  places::PlaceSources sources;
  sources.citiesFile = ProgramDirectory(options) + "cities.tsv";
  sources.memoryBudget = os::MemoryBudget();
  const places::Countries countries = places::LoadCountries(sources);
  if (!countries.error.empty()) {
    ReportPlacesError(countries.error, countries.tooBig, err);
    return std::nullopt;
  }
  for (const PlaceChoice& choice : options.places) {
    const bool known =
        std::any_of(countries.countries.begin(), countries.countries.end(),
                    [&](const places::Country& country) { return country.code == choice.country; });
    if (!known) {
      ReportUsageError("unknown country " + Quoted(choice.country) +
                           " in --places (use an ISO 3166 alpha-2 code, such as DE)",
                       err);
      return std::nullopt;
    }
    const places::Places found = places::LoadPlaces(choice.country, choice.kind, sources);
    if (!found.error.empty()) {
      ReportPlacesError(found.error, found.tooBig, err);
      return std::nullopt;
    }
    affix.resize(TrimRight(affix).size());
    if (!Trim(affix).empty()) affix += kLineEnd;
    affix += places::JoinPlaceNames(found.names);
  }
  return affix;
}

// Completes the request the options began: the input texts and where the data
// file lives. False once a read failure has been reported.
bool FinishRequest(Options& options, std::istream& in, std::ostream& err) {
  ListRequest& request = options.request;
  std::optional<std::string> keywords = ReadInputText(options.keywordsFile, in, err);
  if (!keywords) return false;
  std::optional<std::string> affix = ReadInputText(options.affixFile, in, err);
  if (!affix) return false;
  affix = WithPlaces(std::move(*affix), options, err);
  if (!affix) return false;
  std::optional<std::string> substitutions = ReadInputText(options.substitutionsFile, in, err);
  if (!substitutions) return false;
  std::optional<std::string> negatives = ReadInputText(options.negativesFile, in, err);
  if (!negatives) return false;
  options.campaignNegativesText = std::move(*negatives);
  options.exportOptions.campaignNegatives = options.campaignNegativesText;
  for (const std::string& file : options.groupFiles) {
    std::optional<std::string> group = ReadInputText(file, in, err);
    if (!group) return false;
    request.groupTexts.push_back(std::move(*group));
  }
  request.keywordsText = std::move(*keywords);
  request.affixText = std::move(*affix);
  request.substitutionsText = std::move(*substitutions);
  request.programDirectory = ProgramDirectory(options);
  // Linux would let the list's reserve succeed and kill us later, under a
  // memory cgroup say; asking first turns that into the out-of-memory message.
  // The platforms step holds the list and what it makes of it at once.
  request.memoryBudget = os::MemoryBudget(platforms::ChangesTheList(options.exportOptions) ? 2 : 1);
  return true;
}

bool IsRegularFileOrMissing(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode);
}

// A bulk file over the platform's limits goes out as numbered files beside
// --output, which must then name a file; false after reporting that it does not.
bool NumberedFilesFit(const Options& options, const std::vector<std::size_t>& fileStarts,
                      std::ostream& err) {
  if (fileStarts.empty()) return true;
  if (options.outputFile && *options.outputFile != kStandardStream &&
      IsRegularFileOrMissing(*options.outputFile)) {
    return true;
  }
  ReportUsageError(
      "the bulk file is over Microsoft Advertising's 4,000,000 rows or 100 MB, "
      "so it is written as " +
          std::to_string(fileStarts.size() + 1) + " numbered files: name them with --output FILE",
      err);
  return false;
}

// The files a run writes, in the order they take their names: the rejected
// keywords first and the list last, each numbered file of a bulk file over
// the platform's limits in turn.
std::vector<FileOutput> FilesToWrite(const Options& options, std::string_view list,
                                     std::string_view rejected,
                                     const std::vector<std::size_t>& fileStarts) {
  std::vector<FileOutput> files;
  if (options.rejectedFile) files.push_back({*options.rejectedFile, rejected});
  if (!options.outputFile || *options.outputFile == kStandardStream) return files;
  if (fileStarts.empty()) {
    files.push_back({*options.outputFile, list});
    return files;
  }
  const std::size_t count = fileStarts.size() + 1;
  for (std::size_t file = 0; file < count; ++file) {
    const std::size_t begin = file == 0 ? 0 : fileStarts[file - 1];
    const std::size_t end = file + 1 == count ? list.size() : fileStarts[file];
    files.push_back({platforms::NumberedFileName(*options.outputFile, file + 1),
                     list.substr(begin, end - begin)});
  }
  return files;
}

// Writes the list and the rejected keywords whole, or nothing; false after
// reporting a failure.
bool WriteOutputs(const Options& options, std::string_view list, std::string_view rejected,
                  const std::vector<std::size_t>& fileStarts, std::ostream& out,
                  std::ostream& err) {
  const bool toStandardOutput = !options.outputFile || *options.outputFile == kStandardStream;
  const std::vector<FileOutput> files = FilesToWrite(options, list, rejected, fileStarts);
  if (!WriteTogether(files, toStandardOutput ? std::optional(list) : std::nullopt, out, err)) {
    return false;
  }
  if (fileStarts.empty()) return true;
  std::string names;
  for (std::size_t file = options.rejectedFile ? 1 : 0; file < files.size(); ++file) {
    names.append(names.empty() ? "" : ", ").append(files[file].name);
  }
  err << kProgram << ": the bulk file is over Microsoft Advertising's 4,000,000 rows or 100 MB, "
      << "written as " << fileStarts.size() + 1 << " files: " << names << '\n';
  return true;
}

// Storage whose list ends its last line too, as a Unix text file does
// (--lf): the room is one byte more than the engine asks for, and that byte
// gets the LF once the list's size is known, so the list is still written
// once, into the one room. An empty list stays empty.
//   the engine writes "a\nb" and shrinks to 3  ->  the pages hold "a\nb\n"
class LastLineEnded final : public ListStorage {
 public:
  explicit LastLineEnded(ListStorage& storage) : storage_(storage) {}
  char* Allocate(std::size_t bytes) override {
    room_ = storage_.Allocate(bytes + 1);
    return room_;
  }
  void Shrink(std::size_t bytes) override {
    if (bytes != 0) room_[bytes++] = '\n';
    storage_.Shrink(bytes);
  }

 private:
  ListStorage& storage_;
  char* room_ = nullptr;
};

// run, without its last word on what was thrown.
int ParseBuildAndWrite(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                       std::ostream& err, const platforms::ExportLimits& limits) {
  Options options;
  options.exportOptions.limits = limits;
  switch (ParseArguments(args, options, err)) {
    case Action::kHelp:
      return WriteToStream(kUsage, out, err) ? kExitCreated : kExitError;
    case Action::kVersion:
      return WriteToStream(std::string(kProgram) + " " + std::string(kVersion) + "\n", out, err)
                 ? kExitCreated
                 : kExitError;
    case Action::kUsageError:
      return kExitError;
    case Action::kBuild:
      break;
  }

  if (!FinishRequest(options, in, err)) return kExitError;

  // A list that goes out as it was built, or that an export streams from,
  // is written into pages of its own (os::ListPages: huge pages where they
  // come in fast, else small ones faulted in ahead of the build from a few
  // threads) rather than into the heap, where the build's page faults were
  // most of its time. With --lf the engine writes LF line ends itself.
  const bool asBuilt = !platforms::ChangesTheList(options.exportOptions);
  const bool streamed = !asBuilt && StreamsToFile(options);
  os::ListPages pages(os::ListPages::Backing::kAnonymous, options.request.memoryBudget);
  ListStorageOf storage(pages);
  LastLineEnded lastLineEnded(storage);
  if (asBuilt || streamed) options.request.storage = &storage;
  if (asBuilt && options.lf) {
    options.request.lineBreak = LineBreak::Lf;
    options.request.storage = &lastLineEnded;
  }
  StreamSink sink(err);
  BuildOutcome outcome = BuildList(options.request, sink);
  if (!outcome.created) return kExitStopped;

  // Into a file, the step's output goes as it is made, never held whole.
  if (streamed) {
    return StreamPlatformStep(options, pages.Text(), outcome, err) ? kExitCreated : kExitError;
  }
  std::string rejected;
  std::vector<std::size_t> fileStarts;
  // With none of the step's options the list goes out exactly as it was built.
  if (platforms::ChangesTheList(options.exportOptions)) {
    if (!ApplyPlatformStep(options, outcome, rejected, fileStarts, err)) {
      return kExitError;
    }
    // With --lf the output is a Unix text file: every line ends, the last
    // one too.
    if (options.lf && !outcome.listText.empty() && !outcome.listText.ends_with('\n')) {
      outcome.listText.push_back('\n');
    }
  }
  if (!NumberedFilesFit(options, fileStarts, err)) return kExitError;
  const std::string_view list = asBuilt ? pages.Text() : std::string_view(outcome.listText);
  return WriteOutputs(options, list, rejected, fileStarts, out, err) ? kExitCreated : kExitError;
}

}  // namespace

int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err) {
  return run(args, in, out, err, platforms::ExportLimits{});
}

int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err, const platforms::ExportLimits& limits) {
  try {
    return ParseBuildAndWrite(args, in, out, err, limits);
  } catch (const InputTooBig&) {
    return kExitStopped;  // reported, naming the input
  } catch (const std::bad_alloc&) {
    // Out of memory outside the engine (a huge input, say) ends the same way
    // as inside it: the build is stopped and nothing is written.
    err << kNotEnoughMemoryMessage << '\n';
    return kExitStopped;
  } catch (const std::exception& error) {
    err << kProgram << ": " << error.what() << '\n';
    return kExitError;
  }
}

}  // namespace tamberlo::cli

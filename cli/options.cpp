#include "cli/options.h"

#include <getopt.h>

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/report.h"
#include "engine/affix_mode.h"

namespace tamberlo::cli {

const std::string_view kUsage =
    R"(Usage: tamberlo-cli --keywords FILE [--affix FILE] [--substitutions FILE]
                    [--mode prefix|append|both] [--quoted] [--bracketed]
                    [--common-typos] [--all-typos] [--data-dir DIR]
                    [--output FILE] [--lf]
       tamberlo-cli --help | --version

Builds a keyword list for search-engine advertising from seed keywords, the
same list the Tamberlo dialog puts on the clipboard.

  --keywords FILE       seed keywords, one per line (required)
  --affix FILE          words to put before and/or after each keyword
  --substitutions FILE  substitution rules, one "find=replace" per line
  --mode MODE           where the affix words go: prefix, append or both
                        (the default)
  --quoted              add the list again in phrase-match form ("keyword")
  --bracketed           add the list again in exact-match form ([keyword])
  --common-typos        add common misspellings found in Misspellings.text
  --all-typos           add every single-keystroke typo (a massive list);
                        wins over --common-typos
  --data-dir DIR        read Misspellings.text from DIR instead of the
                        program's own directory
  --output FILE         write the list to FILE, replaced only once the whole
                        list is written (default: standard output)
  --lf                  separate lines with LF instead of CR LF
  --help                show this help and exit
  --version             show the version and exit

A FILE of "-" is standard input, for one option at most. Input files are
UTF-8; one leading byte order mark is ignored.

Exit status: 0 list created, 1 build stopped (nothing written), 2 usage,
input or output error (nothing written).
)";

namespace {

// Above every character, so getopt_long can never confuse them with a short option.
enum OptionId : int {
  kOptKeywords = 256,
  kOptAffix,
  kOptSubstitutions,
  kOptMode,
  kOptQuoted,
  kOptBracketed,
  kOptCommonTypos,
  kOptAllTypos,
  kOptDataDir,
  kOptOutput,
  kOptLf,
  kOptHelp,
  kOptVersion,
};

constexpr option kLongOptions[] = {
    {"keywords", required_argument, nullptr, kOptKeywords},
    {"affix", required_argument, nullptr, kOptAffix},
    {"substitutions", required_argument, nullptr, kOptSubstitutions},
    {"mode", required_argument, nullptr, kOptMode},
    {"quoted", no_argument, nullptr, kOptQuoted},
    {"bracketed", no_argument, nullptr, kOptBracketed},
    {"common-typos", no_argument, nullptr, kOptCommonTypos},
    {"all-typos", no_argument, nullptr, kOptAllTypos},
    {"data-dir", required_argument, nullptr, kOptDataDir},
    {"output", required_argument, nullptr, kOptOutput},
    {"lf", no_argument, nullptr, kOptLf},
    {"help", no_argument, nullptr, kOptHelp},
    {"version", no_argument, nullptr, kOptVersion},
    {nullptr, 0, nullptr, 0},
};

std::optional<AffixMode> ParseMode(std::string_view text) {
  if (text == "prefix") return PrefixOnly;
  if (text == "append") return AppendOnly;
  if (text == "both") return PrefixAndAppend;
  return std::nullopt;
}

// The element getopt_long just complained about: a short option it names in
// optopt, or else the whole argument it stepped past.
std::string OffendingOption(const std::vector<char*>& argv) {
  if (optopt > 0 && optopt < 128) return std::string("-") + static_cast<char>(optopt);
  const auto index = static_cast<std::size_t>(optind > 0 ? optind - 1 : 0);
  return index < argv.size() && argv[index] != nullptr ? argv[index] : "";
}

// Applies one recognised option; false after reporting a bad value.
bool ApplyOption(int id, const char* value, Options& options, std::ostream& err) {
  switch (id) {
    case kOptKeywords:
      options.keywordsFile = value;
      return true;
    case kOptAffix:
      options.affixFile = value;
      return true;
    case kOptSubstitutions:
      options.substitutionsFile = value;
      return true;
    case kOptMode:
      if (const auto mode = ParseMode(value)) {
        options.request.affixMode = *mode;
        return true;
      }
      ReportUsageError("invalid --mode " + Quoted(value) + " (use prefix, append or both)", err);
      return false;
    case kOptQuoted:
      options.request.quoted = true;
      return true;
    case kOptBracketed:
      options.request.bracketed = true;
      return true;
    case kOptCommonTypos:
      options.request.commonTypos = true;
      return true;
    case kOptAllTypos:
      options.request.allTypos = true;
      return true;
    case kOptDataDir:
      options.dataDir = value;
      return true;
    case kOptOutput:
      options.outputFile = value;
      return true;
    case kOptLf:
      options.lf = true;
      return true;
    default:
      ReportUsageError("unexpected option", err);
      return false;
  }
}

bool ReadsStandardInput(const std::optional<std::string>& file) {
  return file && *file == kStandardStream;
}

// Checks what getopt cannot: the required option, one reader of standard
// input, no empty names.
bool CheckOptions(const Options& options, std::ostream& err) {
  if (!options.keywordsFile) {
    ReportUsageError("--keywords FILE is required", err);
    return false;
  }
  const int stdinReaders = static_cast<int>(ReadsStandardInput(options.keywordsFile)) +
                           static_cast<int>(ReadsStandardInput(options.affixFile)) +
                           static_cast<int>(ReadsStandardInput(options.substitutionsFile));
  if (stdinReaders > 1) {
    ReportUsageError("only one of --keywords, --affix and --substitutions can read \"-\"", err);
    return false;
  }
  for (const auto* file : {&options.keywordsFile, &options.affixFile, &options.substitutionsFile,
                           &options.dataDir, &options.outputFile}) {
    if (*file && (*file)->empty()) {
      ReportUsageError("a file or directory name must not be empty", err);
      return false;
    }
  }
  return true;
}

}  // namespace

Action ParseArguments(const std::vector<std::string>& args, Options& options, std::ostream& err) {
  // getopt_long permutes its argv, so it gets pointers into a private copy.
  std::vector<std::string> storage = args;
  if (storage.empty()) storage.emplace_back(kProgram);
  std::vector<char*> argv;
  argv.reserve(storage.size() + 1);
  for (std::string& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(storage.size());

  // 0 (not 1) makes glibc reinitialise fully, so repeated in-process runs
  // start clean; opterr = 0 because our own messages go to `err`.
  optind = 0;
  opterr = 0;
  for (;;) {
    const int id = getopt_long(argc, argv.data(), ":", kLongOptions, nullptr);
    if (id == -1) break;
    if (id == kOptHelp) return Action::kHelp;
    if (id == kOptVersion) return Action::kVersion;
    if (id == ':') {
      ReportUsageError("option " + Quoted(OffendingOption(argv)) + " needs a value", err);
      return Action::kUsageError;
    }
    if (id == '?') {
      ReportUsageError("invalid option " + Quoted(OffendingOption(argv)), err);
      return Action::kUsageError;
    }
    if (!ApplyOption(id, optarg, options, err)) return Action::kUsageError;
  }
  if (optind < argc) {
    ReportUsageError("unexpected argument " + Quoted(argv[static_cast<std::size_t>(optind)]), err);
    return Action::kUsageError;
  }
  return CheckOptions(options, err) ? Action::kBuild : Action::kUsageError;
}

}  // namespace tamberlo::cli

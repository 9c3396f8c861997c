#include "cli/options.h"

#include <getopt.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/report.h"
#include "engine/affix_mode.h"
#include "engine/keyboard_layouts.h"
#include "os/output_file.h"

namespace tamberlo::cli {

const std::string_view kUsage =
    R"(Usage: tamberlo-cli --keywords FILE [--affix FILE] [--substitutions FILE]
                    [--places COUNTRY:regions|cities]...
                    [--mode prefix|append|both] [--quoted] [--bracketed]
                    [--common-typos] [--all-typos] [--data-dir DIR]
                    [--typos KIND,...] [--keyboard us|uk|de|fr|es]
                    [--output FILE] [--lf]
                    [--format text|google-ads-editor|microsoft-ads]
                    [--campaign NAME] [--ad-group NAME]
                    [--check google|microsoft] [--dedupe] [--negative]
                    [--status paused|enabled] [--negatives FILE]
                    [--group-by keyword,word,match] [--dedupe-campaign]
                    [--max-cpc AMOUNT] [--final-url URL] [--labels]
                    [--rejected FILE]
       tamberlo-cli --group FILE [--group FILE]... [--substitutions FILE]
                    [the typo, match-type, output and platform options]
       tamberlo-cli --help | --version

Builds a keyword list for search-engine advertising from seed keywords, the
same list the Tamberlo dialog puts on the clipboard.

  --keywords FILE       seed keywords, one per line (required)
  --affix FILE          words to put before and/or after each keyword
  --substitutions FILE  substitution rules, one "find=replace" per line
  --places COUNTRY:KIND add a country's first-level regions (KIND regions,
                        from iso-codes) or its largest cities (KIND cities)
                        to the affix words; COUNTRY is the ISO 3166 alpha-2
                        code, such as DE:regions; may be repeated
  --group FILE          a word group to mix, one word (or phrase) per line, a
                        blank line meaning "no word here"; repeat it for each
                        group, in order: every choice of one word from each
                        group makes a line (at most 100,000,000), which the
                        other options then treat as keywords; instead of
                        --keywords, --affix, --places and --mode
  --mode MODE           where the affix words go: prefix, append or both
                        (the default)
  --quoted              add the list again in phrase-match form ("keyword")
  --bracketed           add the list again in exact-match form ([keyword])
  --common-typos        add common misspellings found in Misspellings.text
  --all-typos           add every single-keystroke typo (a massive list);
                        wins over --common-typos
  --typos KIND,...      add these kinds of one-keystroke typo, each on its own
                        (beside --all-typos' four, or alone): replaced-key,
                        dropped, swapped, doubled (the four of --all-typos),
                        missing-space ("cheaphotels"), inserted-key
                        ("hotrel"), wrong-vowel ("hotal")
  --keyboard LAYOUT     the keyboard of the neighbouring-key typos: us (US
                        QWERTY, the default), uk, de (QWERTZ), fr (AZERTY)
                        or es
  --data-dir DIR        read Misspellings.text from DIR instead of the
                        program's own directory
  --output FILE         write the list to FILE (default: standard output); a
                        regular file is replaced only once the whole list is
                        written, a device or FIFO is written as it is
  --lf                  end every line with LF, the last one too, instead of
                        CR LF between lines
  --format FORMAT       text (the list itself, the default), google-ads-editor
                        (a CSV file for Google Ads Editor's import) or
                        microsoft-ads (a Microsoft Advertising bulk CSV file;
                        one over 4,000,000 rows or 100 MB is written as
                        numbered files, FILE-2.csv, ...)
  --campaign NAME       the campaign of every keyword in a CSV format (required
                        there)
  --ad-group NAME       the ad group of every keyword in a CSV format (required
                        there); one of more than 20,000 keywords is split into
                        NAME, NAME (2), ... in list order
  --check PLATFORM      leave out keywords that google (Google Ads) or
                        microsoft (Microsoft Advertising) rejects: too long,
                        too many words, a character it does not (or may
                        not) accept, "+word", empty
  --dedupe              leave out keywords the platform counts as repeats of
                        one with the same match type: capitals, spacing and
                        the punctuation it ignores do not count
  --negative            write every keyword as a negative keyword of its match
                        type; a line -kw, -"kw" or -[kw] is a negative
                        in a CSV format anyway; Microsoft Advertising takes no
                        broad negatives, so they are written as phrase for it
  --status STATUS       what a CSV format creates is paused (the default) or
                        enabled
  --negatives FILE      negative keywords of the whole campaign, one a line in
                        the list's notation (kw, "kw", [kw]), for a CSV format
  --group-by LIST       ad groups from the list's structure, for a CSV format:
                        one per seed keyword, prefix/append word or match type
                        (a comma list combines them); --ad-group is then a
                        template that holds {keyword}, {word}, {match} for them
  --dedupe-campaign     with --dedupe and ad groups, look for repeats across
                        the whole campaign (the first ad group keeps it)
                        rather than within each ad group
  --max-cpc AMOUNT      every keyword's bid, such as 1.20, or by match type:
                        exact=1.20,phrase=0.80,broad=0.50; for a CSV format
  --final-url URL       every keyword's landing page, an absolute http(s) URL;
                        {keyword}, {word} and {match} in it are filled in,
                        percent-encoded; for a CSV format
  --labels              label each keyword with its origin (seed, prefix,
                        append, substitution, misspelling, typo): a Labels
                        column for Google Ads Editor, Label records for
                        Microsoft Advertising (whose bulk file must then fit
                        one upload); for a CSV format
  --rejected FILE       write every keyword left out, with the reason, to FILE
                        (tab-separated)
  --help                show this help and exit
  --version             show the version and exit

A FILE of "-" is standard input, for one option at most; --rejected needs a
real file. Each reason keywords were left out for is counted on standard
error. Input files are UTF-8; one leading byte order mark is ignored.

Exit status: 0 list created, 1 build stopped (nothing written), 2 usage,
input or output error (nothing written).
)";

namespace {

std::string NotAbsoluteUrlText(std::string_view urlTemplate) {
  return "--final-url " + Quoted(urlTemplate) + " is not an absolute http or https URL";
}

// Whether the template, however filled, has what Microsoft Advertising
// refuses in a final URL of its own accord ("; ", braces).
bool MicrosoftUrlFault(std::string_view urlTemplate) {
  const auto problem = platforms::CheckFinalUrl(platforms::ShortestFinalUrl(urlTemplate), "",
                                                platforms::Platform::MicrosoftAdvertising);
  return problem && problem->fault != platforms::FinalUrlFault::TooLong;
}

// Above every character, so getopt_long can never confuse them with a short option.
enum OptionId : int {
  kOptKeywords = 256,
  kOptAffix,
  kOptSubstitutions,
  kOptPlaces,
  kOptGroup,
  kOptMode,
  kOptQuoted,
  kOptBracketed,
  kOptCommonTypos,
  kOptAllTypos,
  kOptTypos,
  kOptKeyboard,
  kOptDataDir,
  kOptOutput,
  kOptLf,
  kOptFormat,
  kOptCampaign,
  kOptAdGroup,
  kOptCheck,
  kOptDedupe,
  kOptNegative,
  kOptStatus,
  kOptNegatives,
  kOptGroupBy,
  kOptDedupeCampaign,
  kOptMaxCpc,
  kOptFinalUrl,
  kOptLabels,
  kOptRejected,
  kOptHelp,
  kOptVersion,
};

constexpr option kLongOptions[] = {
    {"keywords", required_argument, nullptr, kOptKeywords},
    {"affix", required_argument, nullptr, kOptAffix},
    {"substitutions", required_argument, nullptr, kOptSubstitutions},
    {"places", required_argument, nullptr, kOptPlaces},
    {"group", required_argument, nullptr, kOptGroup},
    {"mode", required_argument, nullptr, kOptMode},
    {"quoted", no_argument, nullptr, kOptQuoted},
    {"bracketed", no_argument, nullptr, kOptBracketed},
    {"common-typos", no_argument, nullptr, kOptCommonTypos},
    {"all-typos", no_argument, nullptr, kOptAllTypos},
    {"typos", required_argument, nullptr, kOptTypos},
    {"keyboard", required_argument, nullptr, kOptKeyboard},
    {"data-dir", required_argument, nullptr, kOptDataDir},
    {"output", required_argument, nullptr, kOptOutput},
    {"lf", no_argument, nullptr, kOptLf},
    {"format", required_argument, nullptr, kOptFormat},
    {"campaign", required_argument, nullptr, kOptCampaign},
    {"ad-group", required_argument, nullptr, kOptAdGroup},
    {"check", required_argument, nullptr, kOptCheck},
    {"dedupe", no_argument, nullptr, kOptDedupe},
    {"negative", no_argument, nullptr, kOptNegative},
    {"status", required_argument, nullptr, kOptStatus},
    {"negatives", required_argument, nullptr, kOptNegatives},
    {"group-by", required_argument, nullptr, kOptGroupBy},
    {"dedupe-campaign", no_argument, nullptr, kOptDedupeCampaign},
    {"max-cpc", required_argument, nullptr, kOptMaxCpc},
    {"final-url", required_argument, nullptr, kOptFinalUrl},
    {"labels", no_argument, nullptr, kOptLabels},
    {"rejected", required_argument, nullptr, kOptRejected},
    {"help", no_argument, nullptr, kOptHelp},
    {"version", no_argument, nullptr, kOptVersion},
    {nullptr, 0, nullptr, 0},
};

// The element getopt_long just complained about: a short option it names in
// optopt, or else the whole argument it stepped past.
std::string OffendingOption(const std::vector<char*>& argv) {
  if (optopt > 0 && optopt < 128) return std::string("-") + static_cast<char>(optopt);
  const auto index = static_cast<std::size_t>(optind > 0 ? optind - 1 : 0);
  return index < argv.size() && argv[index] != nullptr ? argv[index] : "";
}

// The words --mode, --check and --status take, one table each for parsing
// them and for naming them in messages; --format's are platforms::kExportFormats.
template <class Value>
struct Named {
  std::string_view name;
  Value value;
};

constexpr Named<AffixMode> kModeNames[] = {
    {"prefix", PrefixOnly},
    {"append", AppendOnly},
    {"both", PrefixAndAppend},
};

constexpr Named<platforms::Platform> kCheckNames[] = {
    {"google", platforms::Platform::GoogleAds},
    {"microsoft", platforms::Platform::MicrosoftAdvertising},
};

constexpr Named<platforms::CreatedStatus> kStatusNames[] = {
    {"paused", platforms::CreatedStatus::Paused},
    {"enabled", platforms::CreatedStatus::Enabled},
};

// "text, google-ads-editor or microsoft-ads"
std::string FormatWords() {
  std::string words;
  for (std::size_t i = 0; i < platforms::kExportFormats.size(); ++i) {
    if (i != 0) words.append(i + 1 == platforms::kExportFormats.size() ? " or " : ", ");
    words.append(platforms::kExportFormats[i].name);
  }
  return words;
}

// Each --typos name and the kind it turns on.
constexpr Named<bool TypoKinds::*> kTypoKindNames[] = {
    {"replaced-key", &TypoKinds::replacedKey},
    {"dropped", &TypoKinds::dropped},
    {"swapped", &TypoKinds::swapped},
    {"doubled", &TypoKinds::doubled},
    {"missing-space", &TypoKinds::missingSpace},
    {"inserted-key", &TypoKinds::insertedKey},
    {"wrong-vowel", &TypoKinds::wrongVowel},
};

template <class Value, std::size_t N>
std::optional<Value> ValueNamed(const Named<Value> (&table)[N], std::string_view name) {
  for (const Named<Value>& entry : table) {
    if (entry.name == name) return entry.value;
  }
  return std::nullopt;
}

template <class Value, std::size_t N>
std::string_view NameOf(const Named<Value> (&table)[N], Value value) {
  for (const Named<Value>& entry : table) {
    if (entry.value == value) return entry.name;
  }
  return table[0].name;
}

// "word,match" -> by word and by match; false after reporting a bad word.
bool ParseGrouping(std::string_view list, platforms::AdGroupGrouping& grouping, std::ostream& err) {
  grouping = {};
  for (std::size_t start = 0; start <= list.size();) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    const std::string_view word = list.substr(start, comma - start);
    if (word == "keyword") {
      grouping.byKeyword = true;
    } else if (word == "word") {
      grouping.byWord = true;
    } else if (word == "match") {
      grouping.byMatch = true;
    } else {
      ReportUsageError("invalid --group-by " + Quoted(list) +
                           " (use keyword, word or match, or a comma list of them)",
                       err);
      return false;
    }
    start = comma + 1;
  }
  return true;
}

// The options of the platforms step; false after reporting a bad value.
bool ApplyPlatformOption(int id, const char* value, Options& options, std::ostream& err) {
  platforms::ExportOptions& exportOptions = options.exportOptions;
  switch (id) {
    case kOptFormat:
      if (const auto format = platforms::FormatNamed(value)) {
        exportOptions.format = *format;
        return true;
      }
      ReportUsageError("invalid --format " + Quoted(value) + " (use " + FormatWords() + ")", err);
      return false;
    case kOptCampaign:
      options.campaign = value;
      return true;
    case kOptAdGroup:
      options.adGroup = value;
      return true;
    case kOptCheck:
      if (const auto platform = ValueNamed(kCheckNames, value)) {
        exportOptions.check = *platform;
        return true;
      }
      ReportUsageError("invalid --check " + Quoted(value) + " (use google or microsoft)", err);
      return false;
    case kOptDedupe:
      exportOptions.removeDuplicates = true;
      return true;
    case kOptNegative:
      exportOptions.negative = true;
      return true;
    case kOptStatus:
      if (const auto status = ValueNamed(kStatusNames, value)) {
        exportOptions.status = *status;
        options.statusGiven = true;
        return true;
      }
      ReportUsageError("invalid --status " + Quoted(value) + " (use paused or enabled)", err);
      return false;
    case kOptNegatives:
      options.negativesFile = value;
      return true;
    case kOptGroupBy:
      return ParseGrouping(value, exportOptions.groupBy, err);
    case kOptDedupeCampaign:
      exportOptions.dedupeAcrossCampaign = true;
      return true;
    case kOptMaxCpc:
      if (const auto bids = platforms::ParseMaxCpc(value)) {
        exportOptions.maxCpc = *bids;
        return true;
      }
      ReportUsageError("invalid --max-cpc " + Quoted(value) +
                           " (use an amount such as 1.20, or "
                           "exact=1.20,phrase=0.80,broad=0.50)",
                       err);
      return false;
    case kOptFinalUrl:
      // One Microsoft Advertising refuses for a reason of its own is said
      // so once the format is known.
      if (platforms::IsFinalUrlTemplate(value) || MicrosoftUrlFault(value)) {
        exportOptions.finalUrl = value;
        return true;
      }
      ReportUsageError(NotAbsoluteUrlText(value), err);
      return false;
    case kOptLabels:
      exportOptions.labels = true;
      return true;
    default:
      options.rejectedFile = value;
      return true;
  }
}

// "DE:regions" or "de:cities"; whether the country exists is known only once
// iso-codes has been read.
bool AddPlaceChoice(std::string_view value, Options& options, std::ostream& err) {
  const std::size_t colon = value.find(':');
  const auto kind = colon == std::string_view::npos
                        ? std::nullopt
                        : places::PlaceKindNamed(value.substr(colon + 1));
  std::string country(value.substr(0, colon == std::string_view::npos ? 0 : colon));
  const bool letters =
      country.size() == 2 && std::all_of(country.begin(), country.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      });
  if (!kind || !letters) {
    ReportUsageError("invalid --places " + Quoted(value) +
                         " (use COUNTRY:regions or COUNTRY:cities, such as DE:regions)",
                     err);
    return false;
  }
  for (char& c : country) c = static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
  options.places.push_back({std::move(country), *kind});
  return true;
}

// "missing-space,inserted-key": each name turns its kind on.
bool AddTypoKinds(std::string_view value, Options& options, std::ostream& err) {
  for (std::size_t start = 0;;) {
    const std::size_t comma = value.find(',', start);
    const std::string_view name = value.substr(start, comma - start);
    const auto kind = ValueNamed(kTypoKindNames, name);
    if (!kind) {
      ReportUsageError("invalid --typos kind " + Quoted(name) +
                           " (use replaced-key, dropped, swapped, doubled, missing-space, "
                           "inserted-key or wrong-vowel)",
                       err);
      return false;
    }
    options.request.typoKinds.*(*kind) = true;
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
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
    case kOptPlaces:
      return AddPlaceChoice(value, options, err);
    case kOptGroup:
      options.groupFiles.emplace_back(value);
      return true;
    case kOptMode:
      if (const auto mode = ValueNamed(kModeNames, value)) {
        options.request.affixMode = *mode;
        options.modeGiven = true;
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
    case kOptTypos:
      return AddTypoKinds(value, options, err);
    case kOptKeyboard:
      if (const auto keyboard = KeyboardLayoutNamed(value)) {
        options.request.keyboard = *keyboard;
        return true;
      }
      ReportUsageError("invalid --keyboard " + Quoted(value) + " (use us, uk, de, fr or es)", err);
      return false;
    case kOptDataDir:
      options.dataDir = value;
      return true;
    case kOptOutput:
      options.outputFile = value;
      return true;
    case kOptLf:
      options.lf = true;
      return true;
    case kOptFormat:
    case kOptCampaign:
    case kOptAdGroup:
    case kOptCheck:
    case kOptDedupe:
    case kOptNegative:
    case kOptStatus:
    case kOptNegatives:
    case kOptGroupBy:
    case kOptDedupeCampaign:
    case kOptMaxCpc:
    case kOptFinalUrl:
    case kOptLabels:
    case kOptRejected:
      return ApplyPlatformOption(id, value, options, err);
    default:
      ReportUsageError("unexpected option", err);
      return false;
  }
}

bool ReadsStandardInput(const std::optional<std::string>& file) {
  return file && *file == kStandardStream;
}

// --ad-group holds the placeholder of every grouping chosen, and no other.
bool CheckTemplate(const Options& options, std::ostream& err) {
  const auto problem =
      platforms::CheckAdGroupTemplate(*options.adGroup, options.exportOptions.groupBy);
  if (!problem) return true;
  const std::string placeholder(problem->placeholder);
  const std::string grouping = placeholder.substr(1, placeholder.size() - 2);
  if (problem->missing) {
    ReportUsageError("--group-by " + grouping + " needs " + placeholder + " in --ad-group " +
                         Quoted(*options.adGroup),
                     err);
  } else {
    ReportUsageError("--ad-group " + Quoted(*options.adGroup) + " has " + placeholder +
                         " but --group-by has no " + grouping,
                     err);
  }
  return false;
}

// The file of a split bulk file at `output` that `rejected` would be, or 0 for
// none: "x-2.csv" may be file 2 of "x.csv" (platforms::NumberedFileName).
// The folders are compared later, by SameOutput.
std::size_t NumberedFileAt(std::string_view rejected, std::string_view output) {
  const auto lastName = [](std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
  };
  const std::string_view name = lastName(rejected);
  const std::string_view outputName = lastName(output);
  std::size_t dot = outputName.rfind('.');
  if (dot == std::string_view::npos || dot == 0) dot = outputName.size();
  const std::string stem = std::string(outputName.substr(0, dot)) + '-';
  const std::string_view extension = outputName.substr(dot);
  if (!name.starts_with(stem) || !name.ends_with(extension) ||
      name.size() <= stem.size() + extension.size()) {
    return 0;
  }
  const std::string_view digits =
      name.substr(stem.size(), name.size() - stem.size() - extension.size());
  // std::to_string writes no leading zero; 2 is the first numbered file.
  if (digits.size() > 9 || digits.front() == '0' ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return 0;
  }
  const std::size_t number = std::stoul(std::string(digits));
  return number >= 2 ? number : 0;
}

// Whether --rejected would be --output or, where a bulk file may be split,
// one of its numbered files.
bool RejectedIsAnOutput(const Options& options) {
  const std::string& rejected = *options.rejectedFile;
  const std::string& output = *options.outputFile;
  if (os::SameOutput(rejected, output)) return true;
  if (options.exportOptions.format != platforms::ExportFormat::MicrosoftAdvertising) return false;
  const std::size_t number = NumberedFileAt(rejected, output);
  return number != 0 && os::SameOutput(rejected, platforms::NumberedFileName(output, number));
}

// Names the platform would refuse are refused before the list is built.
bool CheckNamesFit(const Options& options, platforms::Platform platform, std::ostream& err) {
  const std::pair<platforms::NameKind, const std::optional<std::string>*> names[] = {
      {platforms::NameKind::Campaign, &options.campaign},
      {platforms::NameKind::AdGroup, &options.adGroup},
  };
  for (const auto& [kind, name] : names) {
    if (const auto problem = platforms::CheckName(kind, **name, platform)) {
      ReportUsageError(platforms::NameProblemText(*problem, platform), err);
      return false;
    }
  }
  return true;
}

// A final URL too long however it is filled is refused before the list is
// built; the export checks each one it fills.
bool FinalUrlFits(const Options& options, platforms::Platform platform, std::ostream& err) {
  const std::string& urlTemplate = options.exportOptions.finalUrl;
  if (urlTemplate.empty()) return true;
  const auto problem = platforms::CheckFinalUrl(platforms::ShortestFinalUrl(urlTemplate),
                                                options.adGroup.value_or(""), platform);
  if (!problem || problem->fault == platforms::FinalUrlFault::TooLong) {
    if (!platforms::IsFinalUrlTemplate(urlTemplate)) {
      ReportUsageError(NotAbsoluteUrlText(urlTemplate), err);
      return false;
    }
    if (!problem) return true;
  }
  ReportUsageError(platforms::FinalUrlProblemText(*problem, platform), err);
  return false;
}

bool CanDropKeywords(const platforms::ExportOptions& options) {
  return options.check || options.removeDuplicates || options.negative;
}

// The platforms step's options must fit together: names exactly for the CSV
// formats, a check for the format's own platform, a rejected file only where
// something can be left out. Copies the names in when they do.
bool CheckPlatformOptions(Options& options, std::ostream& err) {
  platforms::ExportOptions& exportOptions = options.exportOptions;
  const auto platform = platforms::PlatformOf(exportOptions.format);
  const std::string format =
      "--format " + std::string(platforms::FormatEntry(exportOptions.format).name);
  if (!platform && (options.campaign || options.adGroup)) {
    ReportUsageError(
        "--campaign and --ad-group are for --format google-ads-editor or "
        "microsoft-ads",
        err);
    return false;
  }
  if (platform && (!options.campaign || !options.adGroup)) {
    ReportUsageError(format + " needs --campaign NAME and --ad-group NAME", err);
    return false;
  }
  if ((options.campaign && options.campaign->empty()) ||
      (options.adGroup && options.adGroup->empty())) {
    ReportUsageError("a campaign or ad group name must not be empty", err);
    return false;
  }
  if (!platform && exportOptions.groupBy.Any()) {
    ReportUsageError("--group-by is for --format google-ads-editor or microsoft-ads", err);
    return false;
  }
  if (exportOptions.dedupeAcrossCampaign && !exportOptions.removeDuplicates) {
    ReportUsageError("--dedupe-campaign needs --dedupe", err);
    return false;
  }
  if (platform && !CheckTemplate(options, err)) return false;
  if (!platform && (exportOptions.maxCpc.Any() || !exportOptions.finalUrl.empty())) {
    ReportUsageError(
        "--max-cpc and --final-url are for --format google-ads-editor or "
        "microsoft-ads",
        err);
    return false;
  }
  if (exportOptions.labels && !platform) {
    ReportUsageError("--labels is for --format google-ads-editor or microsoft-ads", err);
    return false;
  }
  if (!platform && options.negativesFile) {
    ReportUsageError("--negatives is for --format google-ads-editor or microsoft-ads", err);
    return false;
  }
  if (!platform && options.statusGiven) {
    ReportUsageError("--status is for --format google-ads-editor or microsoft-ads", err);
    return false;
  }
  if (platform && !exportOptions.groupBy.Any() && !CheckNamesFit(options, *platform, err)) {
    return false;
  }
  if (platform && !FinalUrlFits(options, *platform, err)) return false;
  if (platform && exportOptions.check && *exportOptions.check != *platform) {
    ReportUsageError("--check " + std::string(NameOf(kCheckNames, *exportOptions.check)) +
                         " does not fit " + format,
                     err);
    return false;
  }
  if (options.rejectedFile && !CanDropKeywords(exportOptions)) {
    ReportUsageError("--rejected needs --check, --dedupe or --negative", err);
    return false;
  }
  if (options.rejectedFile && (*options.rejectedFile == kStandardStream ||
                               os::LeadsToDescriptor(*options.rejectedFile, STDOUT_FILENO))) {
    ReportUsageError("--rejected needs a file, not standard output", err);
    return false;
  }
  if (options.rejectedFile && options.outputFile && *options.outputFile != kStandardStream &&
      RejectedIsAnOutput(options)) {
    ReportUsageError("--rejected and --output must name different files", err);
    return false;
  }
  // The grouping, the labels and a final URL naming a seed or word read the
  // lines' origins.
  options.request.withOrigins = exportOptions.groupBy.Any() || exportOptions.labels ||
                                exportOptions.finalUrl.find("{keyword}") != std::string::npos ||
                                exportOptions.finalUrl.find("{word}") != std::string::npos;
  exportOptions.campaign = options.campaign.value_or("");
  exportOptions.adGroup = options.adGroup.value_or("");
  exportOptions.lineEnd = options.lf ? "\n" : "\r\n";
  return true;
}

// Checks what getopt cannot: the required option, one reader of standard
// input, no empty names.
bool CheckOptions(Options& options, std::ostream& err) {
  if (!options.groupFiles.empty() &&
      (options.keywordsFile || options.affixFile || !options.places.empty() || options.modeGiven)) {
    ReportUsageError(
        "--group mixes its own words: --keywords, --affix, --places and --mode do not go with it",
        err);
    return false;
  }
  if (!options.groupFiles.empty() && options.exportOptions.groupBy.Any()) {
    ReportUsageError("--group-by does not go with --group: mixed lines have no seed or affix word",
                     err);
    return false;
  }
  if (!options.keywordsFile && options.groupFiles.empty()) {
    ReportUsageError("--keywords FILE is required", err);
    return false;
  }
  int stdinReaders = static_cast<int>(ReadsStandardInput(options.keywordsFile)) +
                     static_cast<int>(ReadsStandardInput(options.affixFile)) +
                     static_cast<int>(ReadsStandardInput(options.substitutionsFile));
  for (const std::string& group : options.groupFiles) {
    if (group == kStandardStream) ++stdinReaders;
    if (group.empty()) {
      ReportUsageError("a file or directory name must not be empty", err);
      return false;
    }
  }
  if (stdinReaders > 0 && ReadsStandardInput(options.negativesFile)) {
    ReportUsageError("--negatives cannot read \"-\" when another option does", err);
    return false;
  }
  if (stdinReaders > 1) {
    ReportUsageError(options.groupFiles.empty()
                         ? "only one of --keywords, --affix and --substitutions can read \"-\""
                         : "only one of --group and --substitutions can read \"-\"",
                     err);
    return false;
  }
  for (const auto* file :
       {&options.keywordsFile, &options.affixFile, &options.substitutionsFile, &options.dataDir,
        &options.outputFile, &options.rejectedFile, &options.negativesFile}) {
    if (*file && (*file)->empty()) {
      ReportUsageError("a file or directory name must not be empty", err);
      return false;
    }
  }
  return CheckPlatformOptions(options, err);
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

#pragma once

// The command line of tamberlo-cli: getopt_long and the checks it cannot make.

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/list_builder.h"
#include "places/places.h"
#include "platforms/export.h"

namespace tamberlo::cli {

// One --places COUNTRY:KIND, the country as given in capitals.
struct PlaceChoice {
  std::string country;
  places::PlaceKind kind = places::PlaceKind::Regions;
};

// What one invocation asks for. `request` carries the list options as parsed;
// its texts and directory are filled in once the files have been read.
struct Options {
  ListRequest request;
  std::optional<std::string> keywordsFile;
  std::optional<std::string> affixFile;
  std::optional<std::string> substitutionsFile;
  std::vector<PlaceChoice> places;      // added to the affix words, in order
  std::vector<std::string> groupFiles;  // word groups to mix, in order
  bool modeGiven = false;
  std::optional<std::string> dataDir;
  std::optional<std::string> outputFile;
  bool lf = false;
  // What the platforms step makes of the list; names are copied in once checked.
  platforms::ExportOptions exportOptions;
  std::optional<std::string> campaign;
  std::optional<std::string> adGroup;
  std::optional<std::string> rejectedFile;
  bool statusGiven = false;
  // --negatives: the campaign negatives, read with the other inputs;
  // exportOptions.campaignNegatives views this text.
  std::optional<std::string> negativesFile;
  std::string campaignNegativesText;
};

enum class Action { kBuild, kHelp, kVersion, kUsageError };

// The text --help prints.
extern const std::string_view kUsage;

// Parses `args` (args[0] is the program name) into `options`; a usage error
// has already been reported on `err` when it returns kUsageError.
//   {"tamberlo-cli", "--keywords", "k.txt", "--mode", "prefix"}
//       ->  kBuild, keywordsFile "k.txt", request.affixMode PrefixOnly
Action ParseArguments(const std::vector<std::string>& args, Options& options, std::ostream& err);

}  // namespace tamberlo::cli

#pragma once

// What an export changed of what it was asked to write, in the words both
// tamberlo-cli and the Export dialog tell it.

#include <cstddef>
#include <string>
#include <vector>

#include "platforms/export.h"

namespace tamberlo::platforms {

// One line for each change, lower case and without a line end, for a front
// end to prefix or capitalize: the broad negatives written as phrase, then
// the ad groups split at `keywordsPerAdGroup` keywords.
//   broadNegativesAsPhrase 3           ->  "3 broad negatives written as phrase"
//   adGroupsSplit 1 ("Hotels Boston"), adGroupsFromSplits 2, 20000
//       ->  "ad group 'Hotels Boston' split into 2 at 20,000 keywords"
//   adGroupsSplit 3, adGroupsFromSplits 7, 1000
//       ->  "3 ad groups split into 7 at 1,000 keywords"
std::vector<std::string> ExportChanges(const ExportResult& result, std::size_t keywordsPerAdGroup);

}  // namespace tamberlo::platforms

#include "platforms/export_changes.h"

#include "engine/text.h"

namespace tamberlo::platforms {

std::vector<std::string> ExportChanges(const ExportResult& result, std::size_t keywordsPerAdGroup) {
  std::vector<std::string> lines;
  if (const std::size_t count = result.broadNegativesAsPhrase; count != 0) {
    lines.push_back(std::to_string(count) + (count == 1 ? " broad negative" : " broad negatives") +
                    " written as phrase");
  }
  if (result.adGroupsSplit != 0) {
    std::string line = result.adGroupsSplit == 1
                           ? "ad group '" + result.splitAdGroup + "'"
                           : std::to_string(result.adGroupsSplit) + " ad groups";
    line.append(" split into ").append(std::to_string(result.adGroupsFromSplits));
    line.append(" at ").append(GroupThousands(keywordsPerAdGroup)).append(" keywords");
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace tamberlo::platforms

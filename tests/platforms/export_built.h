#pragma once

// A list built and exported in one call, with the origins the export's ad
// groups, final URLs and labels are made from.

#include <string>

#include "engine/list_builder.h"
#include "platforms/export.h"
#include "tests/engine/recording_sink.h"

namespace tamberlo::platforms::testing {

// The export of what `request` builds, with its origins, under `options`;
// what the build shows is dropped.
//   {.keywordsText = "hotel\nmotel"}, grouped by keyword  ->  two ad groups
inline std::string ExportBuilt(ListRequest request, ExportOptions options) {
  request.withOrigins = true;
  tamberlo::testing::RecordingSink sink;
  const BuildOutcome outcome = BuildList(request, sink);
  options.origins = {&outcome.origins, outcome.seeds, outcome.affixWords};
  std::string out;
  ExportList(outcome.listText, options, out);
  return out;
}

}  // namespace tamberlo::platforms::testing

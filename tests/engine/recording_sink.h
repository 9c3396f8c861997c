#pragma once

#include <string>
#include <vector>

#include "engine/message_sink.h"

namespace tamberlo::testing {

// Keeps every message the engine shows, in order, so a test can check both
// the texts and that nothing else was shown.
class RecordingSink : public MessageSink {
 public:
  void ShowError(std::string_view text) override { messages.emplace_back(text); }
  std::vector<std::string> messages;
};

}  // namespace tamberlo::testing

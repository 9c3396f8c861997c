#pragma once

#include <string>
#include <vector>

#include "engine/message_sink.h"

namespace tamberlo::testing {

// Keeps every message the engine shows, in order, so a test can check both
// the texts and that nothing else was shown.
class RecordingSink : public MessageSink {
 public:
  void ShowError(const std::string& text) override { messages.push_back(text); }
  std::vector<std::string> messages;
};

}  // namespace tamberlo::testing

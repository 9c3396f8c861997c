#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/message_sink.h"
#include "engine/messages.h"

namespace tamberlo::testing {

// Keeps every message the engine shows, in order, so a test can check both
// the texts and that nothing else was shown.
class RecordingSink : public MessageSink {
 public:
  void ShowError(std::string_view text) override { messages.emplace_back(text); }
  std::vector<std::string> messages;
};

// What the engine shows for a file it cannot read.
inline std::string UnableToReadFileMessage(std::string_view path) {
  RecordingSink sink;
  ShowErrorMessage(kUnableToReadFileMessage, path, sink);
  return sink.messages.front();
}

}  // namespace tamberlo::testing

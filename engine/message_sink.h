#pragma once

#include <string>
#include <string_view>

namespace tamberlo {

// The one thing the engine needs from its host: show a message modally (the
// dialog uses a stop-icon box, the command-line tool standard error) and
// return once the user has seen it. The engine then carries on or stops.
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void ShowError(std::string_view text) = 0;
};

// Puts `argument` in place of the first "%s" of `messageTemplate` and shows the
// result. Plain replacement: the argument (often a path) is never a format.
//   ShowErrorMessage("Unable to read file: %s", "/opt/x/Misspellings.text", sink)
//   shows "Unable to read file: /opt/x/Misspellings.text".
void ShowErrorMessage(std::string_view messageTemplate, std::string_view argument,
                      MessageSink& sink);

}  // namespace tamberlo

#include "engine/message_sink.h"

namespace tamberlo {

void ShowErrorMessage(std::string_view messageTemplate, std::string_view argument,
                      MessageSink& sink) {
  std::string text(messageTemplate);
  const std::size_t slot = text.find("%s");
  if (slot != std::string::npos) text.replace(slot, 2, argument);
  sink.ShowError(text);
}

}  // namespace tamberlo

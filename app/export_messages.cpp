#include "app/export_messages.h"

#include "app/list_summary.h"

namespace tamberlo {

std::string UnableToWriteMessage(std::string_view path, std::string_view reason) {
  std::string message = "Unable to write file: ";
  message.append(path).append("\n\n").append(reason);
  return message;
}

std::string ExportDoneMessage(const platforms::ExportResult& result, std::string_view path) {
  std::string message = KeywordsText(result.written) + " written to " + std::string(path);
  const char* separator = "\n\n";
  for (std::size_t reason = 0; reason < platforms::kDropReasonCount; ++reason) {
    const std::size_t count = result.dropped[reason];
    if (count == 0) continue;
    message.append(separator).append("Removed ").append(KeywordsText(count)).append(": ");
    message.append(platforms::DropReasonText(static_cast<platforms::DropReason>(reason)));
    separator = "\n";
  }
  return message;
}

}  // namespace tamberlo

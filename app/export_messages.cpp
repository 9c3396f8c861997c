#include "app/export_messages.h"

#include "app/list_summary.h"
#include "platforms/export_changes.h"

namespace tamberlo {

std::string Capitalized(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

std::string UnableToWriteMessage(std::string_view path, std::string_view reason) {
  std::string message = "Unable to write file: ";
  message.append(path).append("\n\n").append(reason);
  return message;
}

std::string NameNotAcceptedMessage(const platforms::NameProblem& problem,
                                   platforms::Platform platform) {
  return Capitalized(platforms::NameProblemText(problem, platform));
}

std::string FinalUrlNotAcceptedMessage(const platforms::FinalUrlProblem& problem,
                                       platforms::Platform platform) {
  return Capitalized(platforms::FinalUrlProblemText(problem, platform));
}

std::string AdGroupTemplateMessage(const platforms::PlaceholderProblem& problem) {
  const std::string placeholder(problem.placeholder);
  const std::string what = placeholder == platforms::kKeywordPlaceholder ? "keyword"
                           : placeholder == platforms::kWordPlaceholder  ? "word"
                                                                         : "match type";
  if (problem.missing) {
    return "The ad group name needs " + placeholder + " for one ad group per " + what;
  }
  return "The ad group name has " + placeholder +
         ", which is only filled in with one ad group per " + what;
}

std::string ExportDoneMessage(const platforms::ExportResult& result, std::size_t keywordsPerAdGroup,
                              std::span<const std::string> paths) {
  std::string message = KeywordsText(result.written) + " written to ";
  if (paths.size() > 1) message.append(std::to_string(paths.size())).append(" files: ");
  for (std::size_t i = 0; i < paths.size(); ++i) {
    message.append(i == 0 ? "" : ", ").append(paths[i]);
  }
  const char* separator = "\n\n";
  for (std::size_t reason = 0; reason < platforms::kDropReasonCount; ++reason) {
    const std::size_t count = result.dropped[reason];
    if (count == 0) continue;
    message.append(separator).append("Removed ").append(KeywordsText(count)).append(": ");
    message.append(platforms::DropReasonText(static_cast<platforms::DropReason>(reason)));
    separator = "\n";
  }
  for (const std::string& line : platforms::ExportChanges(result, keywordsPerAdGroup)) {
    message.append(separator).append(Capitalized(line));
    separator = "\n";
  }
  return message;
}

}  // namespace tamberlo

#include "framework/testing/file_dialog_script.h"

#include <utility>

namespace tamberlo::framework::testing {

FileDialogScript::FileDialogScript() { detail::UseFileDialogAnswers(this); }

FileDialogScript::~FileDialogScript() { detail::UseFileDialogAnswers(nullptr); }

void FileDialogScript::Answer(std::optional<std::string> path) {
  m_answers.push_back(std::move(path));
}

std::optional<std::string> FileDialogScript::Choose(const FileDialogPrompt& prompt) {
  m_prompts.push_back(prompt);
  if (m_answers.empty()) {
    m_problems.push_back("unexpected file dialog: \"" + prompt.title + "\"");
    return std::nullopt;
  }
  std::optional<std::string> answer = std::move(m_answers.front());
  m_answers.pop_front();
  return answer;
}

std::vector<std::string> FileDialogScript::Problems() const {
  std::vector<std::string> problems = m_problems;
  for (std::size_t i = 0; i < m_answers.size(); ++i) {
    problems.push_back("unused file dialog answer");
  }
  return problems;
}

}  // namespace tamberlo::framework::testing

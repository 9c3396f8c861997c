#pragma once

// Scripted file dialogs: a queue of answers and a record of every prompt.
// While a script exists it answers every CFileDialog::DoModal in place of the
// screen. A dialog with no answer left (it gets Cancel) and an answer nobody
// used are both problems, which the test reports at teardown.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "framework/detail/scripted_prompts.h"

namespace tamberlo::framework::testing {

using FileDialogPrompt = detail::FileDialogPrompt;

class FileDialogScript : private detail::FileDialogAnswers {
 public:
  FileDialogScript();
  ~FileDialogScript();
  FileDialogScript(const FileDialogScript&) = delete;
  FileDialogScript& operator=(const FileDialogScript&) = delete;

  // The next dialog chooses `path`; nothing is Cancel.
  //   Answer("/tmp/list.csv") then a DoModal  ->  IDOK, GetPathName() "/tmp/list.csv"
  void Answer(std::optional<std::string> path);

  const std::vector<FileDialogPrompt>& Prompts() const { return m_prompts; }
  // Unexpected dialogs and unused answers, one line each.
  std::vector<std::string> Problems() const;

 private:
  std::optional<std::string> Choose(const FileDialogPrompt& prompt) override;

  std::deque<std::optional<std::string>> m_answers;
  std::vector<FileDialogPrompt> m_prompts;
  std::vector<std::string> m_problems;
};

}  // namespace tamberlo::framework::testing

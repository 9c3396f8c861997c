#pragma once

// The one way past the screen for message boxes and file dialogs: while a
// script from framework/testing/ exists, it answers them instead. The
// program itself never installs one.

#include <optional>
#include <string>
#include <string_view>

#include "framework/message_box.h"

namespace tamberlo::framework::detail {

// What a save dialog asks.
struct FileDialogPrompt {
  std::string title;
  std::string directory;  // where it opens
  std::string fileName;   // the name it suggests
  std::string filter;     // "CSV files (*.csv)|*.csv||"
  std::string defaultExtension;
};

class MessageBoxAnswers {
 public:
  virtual ~MessageBoxAnswers() = default;
  // IDOK, IDYES, IDNO or IDCANCEL, as the box on the screen would return.
  virtual int Answer(MessageBoxKind kind, std::string_view text) = 0;
};

class FileDialogAnswers {
 public:
  virtual ~FileDialogAnswers() = default;
  // The chosen path, or nothing for Cancel.
  virtual std::optional<std::string> Choose(const FileDialogPrompt& prompt) = 0;
};

// Installs `answers` in place of the screen; nullptr puts the screen back.
void UseMessageBoxAnswers(MessageBoxAnswers* answers);
void UseFileDialogAnswers(FileDialogAnswers* answers);

}  // namespace tamberlo::framework::detail

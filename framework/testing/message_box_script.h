#pragma once

// Scripted message boxes: a queue of expected prompts with their answers and
// a record of every prompt shown. While a script exists it answers every
// AfxMessageBox in place of the screen. A prompt nobody expected and an
// answer nobody used are both problems, which the test reports at teardown.

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "framework/detail/scripted_prompts.h"
#include "framework/message_box.h"

namespace tamberlo::framework::testing {

struct ShownPrompt {
  MessageBoxKind kind;
  std::string text;
  bool waitCursor;  // the busy cursor was up while it showed
};

class MessageBoxScript : private detail::MessageBoxAnswers {
 public:
  MessageBoxScript();
  ~MessageBoxScript();
  MessageBoxScript(const MessageBoxScript&) = delete;
  MessageBoxScript& operator=(const MessageBoxScript&) = delete;

  // The next prompt must be of `kind`; it gets `answer` (IDOK, IDYES ...).
  void Expect(MessageBoxKind kind, int answer);

  const std::vector<ShownPrompt>& Shown() const { return m_shown; }
  // Unexpected prompts and unused answers, one line each.
  std::vector<std::string> Problems() const;

 private:
  struct Expected {
    MessageBoxKind kind;
    int answer;
  };
  int Answer(MessageBoxKind kind, std::string_view text) override;

  std::deque<Expected> m_expected;
  std::vector<ShownPrompt> m_shown;
  std::vector<std::string> m_problems;
};

const char* KindName(MessageBoxKind kind);

}  // namespace tamberlo::framework::testing

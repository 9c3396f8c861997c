#pragma once

// Scripted message boxes: a queue of expected prompts with their answers and
// a record of every prompt shown. A prompt nobody expected and an answer
// nobody used are both problems, reported at teardown.

#include <deque>
#include <string>
#include <vector>

#include "framework/message_box.h"

namespace tamberlo::testing {

struct ShownPrompt {
  framework::MessageBoxKind kind;
  std::string text;
  bool waitCursor;  // the busy cursor was up while it showed
};

class MessageBoxScript {
 public:
  MessageBoxScript();
  ~MessageBoxScript();
  MessageBoxScript(const MessageBoxScript&) = delete;
  MessageBoxScript& operator=(const MessageBoxScript&) = delete;

  // The next prompt must be of `kind`; it gets `answer` (IDOK, IDYES ...).
  void Expect(framework::MessageBoxKind kind, int answer);

  const std::vector<ShownPrompt>& Shown() const { return m_shown; }
  // Unexpected prompts and unused answers, one line each.
  std::vector<std::string> Problems() const;

 private:
  struct Expected {
    framework::MessageBoxKind kind;
    int answer;
  };
  int Answer(const framework::MessageBoxPrompt& prompt);

  std::deque<Expected> m_expected;
  std::vector<ShownPrompt> m_shown;
  std::vector<std::string> m_problems;
};

const char* KindName(framework::MessageBoxKind kind);

}  // namespace tamberlo::testing

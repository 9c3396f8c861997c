#include "tests/dialog/message_box_script.h"

#include <QApplication>
#include <QCursor>

#include "framework/types.h"

namespace tamberlo::testing {

using framework::MessageBoxKind;

const char* KindName(MessageBoxKind kind) {
  switch (kind) {
    case MessageBoxKind::Error:
      return "error";
    case MessageBoxKind::Information:
      return "information";
    case MessageBoxKind::Question:
      return "question";
  }
  return "?";
}

MessageBoxScript::MessageBoxScript() {
  framework::SetMessageBoxHandler(
      [this](const framework::MessageBoxPrompt& prompt) { return Answer(prompt); });
}

MessageBoxScript::~MessageBoxScript() { framework::SetMessageBoxHandler({}); }

void MessageBoxScript::Expect(MessageBoxKind kind, int answer) {
  m_expected.push_back({kind, answer});
}

int MessageBoxScript::Answer(const framework::MessageBoxPrompt& prompt) {
  const QCursor* cursor = QApplication::overrideCursor();
  m_shown.push_back(
      {prompt.kind, prompt.text, cursor != nullptr && cursor->shape() == Qt::WaitCursor});
  const int dismiss =
      prompt.kind == MessageBoxKind::Question ? framework::IDCANCEL : framework::IDOK;
  if (m_expected.empty()) {
    m_problems.push_back(std::string("unexpected ") + KindName(prompt.kind) + " box: \"" +
                         prompt.text + "\"");
    return dismiss;
  }
  const Expected next = m_expected.front();
  m_expected.pop_front();
  if (next.kind != prompt.kind) {
    m_problems.push_back(std::string("expected a ") + KindName(next.kind) + " box, got " +
                         KindName(prompt.kind) + ": \"" + prompt.text + "\"");
    return dismiss;
  }
  return next.answer;
}

std::vector<std::string> MessageBoxScript::Problems() const {
  std::vector<std::string> problems = m_problems;
  for (const Expected& unused : m_expected) {
    problems.push_back(std::string("unused answer for an expected ") + KindName(unused.kind) +
                       " box");
  }
  return problems;
}

}  // namespace tamberlo::testing

#include "framework/testing/message_box_script.h"

#include <QApplication>
#include <QCursor>

#include "framework/types.h"

namespace tamberlo::framework::testing {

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

MessageBoxScript::MessageBoxScript() { detail::UseMessageBoxAnswers(this); }

MessageBoxScript::~MessageBoxScript() { detail::UseMessageBoxAnswers(nullptr); }

void MessageBoxScript::Expect(MessageBoxKind kind, int answer) {
  m_expected.push_back({kind, answer});
}

int MessageBoxScript::Answer(MessageBoxKind kind, std::string_view shownText) {
  const std::string text(shownText);
  const QCursor* cursor = QApplication::overrideCursor();
  m_shown.push_back({kind, text, cursor != nullptr && cursor->shape() == Qt::WaitCursor});
  const int dismiss = kind == MessageBoxKind::Question ? IDCANCEL : IDOK;
  if (m_expected.empty()) {
    m_problems.push_back(std::string("unexpected ") + KindName(kind) + " box: \"" + text + "\"");
    return dismiss;
  }
  const Expected next = m_expected.front();
  m_expected.pop_front();
  if (next.kind != kind) {
    m_problems.push_back(std::string("expected a ") + KindName(next.kind) + " box, got " +
                         KindName(kind) + ": \"" + text + "\"");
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

}  // namespace tamberlo::framework::testing

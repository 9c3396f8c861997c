#include "framework/message_box.h"

#include <QApplication>

#include "framework/detail/message_box_window.h"
#include "framework/detail/qt_text.h"
#include "framework/detail/scripted_prompts.h"
#include "framework/detail/widgets.h"
#include "framework/dialog.h"
#include "framework/types.h"
#include "framework/win_app.h"

namespace tamberlo::framework {

namespace {

detail::MessageBoxAnswers* scriptedAnswers = nullptr;

MessageBoxKind KindOf(unsigned type) {
  if ((type & MB_ICONHAND) != 0) return MessageBoxKind::Error;
  if ((type & MB_ICONQUESTION) != 0) return MessageBoxKind::Question;
  return MessageBoxKind::Information;
}

detail::BoxIcon IconOf(MessageBoxKind kind) {
  switch (kind) {
    case MessageBoxKind::Error:
      return detail::BoxIcon::Error;
    case MessageBoxKind::Question:
      return detail::BoxIcon::Question;
    case MessageBoxKind::Information:
      break;
  }
  return detail::BoxIcon::Information;
}

QString Caption() {
  const CWinApp* app = AfxGetApp();
  return app != nullptr ? QString::fromUtf8(app->m_pszAppName)
                        : QCoreApplication::applicationName();
}

int ShowOnScreen(std::string_view text, unsigned type) {
  const bool question = (type & 0xF) == MB_YESNOCANCEL;
  const CDialog* owner = ActiveDialog();
  QWidget* parent = owner != nullptr ? owner->Widget() : nullptr;
  detail::UseDialogStyle();
  detail::MessageBoxWindow box(parent, IconOf(KindOf(type)), question, Caption(),
                               detail::ToQString(text));
  detail::ExecAsking(box);
  return box.Answer();
}

}  // namespace

int AfxMessageBox(std::string_view text, unsigned type) {
  if (scriptedAnswers != nullptr) return scriptedAnswers->Answer(KindOf(type), text);
  return ShowOnScreen(text, type);
}

namespace detail {

void UseMessageBoxAnswers(MessageBoxAnswers* answers) { scriptedAnswers = answers; }

}  // namespace detail

}  // namespace tamberlo::framework

#include "framework/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QMessageBox>

#include "framework/detail/qt_text.h"
#include "framework/detail/widgets.h"
#include "framework/dialog.h"
#include "framework/types.h"
#include "framework/win_app.h"

namespace tamberlo::framework {

namespace {

MessageBoxHandler& Handler() {
  static MessageBoxHandler handler;
  return handler;
}

MessageBoxKind KindOf(unsigned type) {
  if ((type & MB_ICONHAND) != 0) return MessageBoxKind::Error;
  if ((type & MB_ICONQUESTION) != 0) return MessageBoxKind::Question;
  return MessageBoxKind::Information;
}

QMessageBox::Icon IconOf(MessageBoxKind kind) {
  switch (kind) {
    case MessageBoxKind::Error:
      return QMessageBox::Critical;
    case MessageBoxKind::Question:
      return QMessageBox::Question;
    case MessageBoxKind::Information:
      break;
  }
  return QMessageBox::Information;
}

QString Caption() {
  const CWinApp* app = AfxGetApp();
  return app != nullptr ? QString::fromUtf8(app->m_pszAppName)
                        : QCoreApplication::applicationName();
}

int Answer(int button) {
  switch (button) {
    case QMessageBox::Yes:
      return IDYES;
    case QMessageBox::No:
      return IDNO;
    case QMessageBox::Cancel:
      return IDCANCEL;
    default:
      return IDOK;
  }
}

int ShowOnScreen(std::string_view text, unsigned type) {
  const bool question = (type & 0xF) == MB_YESNOCANCEL;
  const CDialog* owner = ActiveDialog();
  QWidget* parent = owner != nullptr ? owner->Widget() : nullptr;
  QMessageBox box(
      IconOf(KindOf(type)), Caption(), detail::ToQString(text),
      question ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel : QMessageBox::Ok,
      parent);
  // Texts quote what the user typed; never read them as markup.
  box.setTextFormat(Qt::PlainText);
  box.setFont(parent != nullptr ? parent->font() : detail::DialogFont({}, 8));
  box.setDefaultButton(question ? QMessageBox::Yes : QMessageBox::Ok);
  box.setEscapeButton(question ? QMessageBox::Cancel : QMessageBox::Ok);
  // Plain text buttons, as in a Windows message box.
  for (QAbstractButton* button : box.buttons()) button->setIcon(QIcon());
  // The busy cursor belongs to the dialog behind; the box wants an answer.
  const bool busy = QApplication::overrideCursor() != nullptr;
  if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
  const int button = box.exec();
  if (busy) QApplication::restoreOverrideCursor();
  return Answer(button);
}

}  // namespace

int AfxMessageBox(std::string_view text, unsigned type) {
  if (Handler()) return Handler()(MessageBoxPrompt{KindOf(type), std::string(text)});
  return ShowOnScreen(text, type);
}

void SetMessageBoxHandler(MessageBoxHandler handler) { Handler() = std::move(handler); }

}  // namespace tamberlo::framework

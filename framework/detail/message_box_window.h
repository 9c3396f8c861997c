#pragma once

// The window of a message box: icon, text and buttons, sized to fit the
// screen. A text of a few lines is a label; a longer one goes into a
// read-only, scrollable text area, so the buttons always stay on screen.
// The text is shown as it is, never cut or changed.

#include <QDialog>
#include <QString>
#include <vector>

class QHBoxLayout;
class QKeyEvent;
class QPushButton;

namespace tamberlo::framework::detail {

enum class BoxIcon { Error, Information, Question };

class MessageBoxWindow final : public QDialog {
 public:
  // `question`: Yes, No and Cancel with Yes the default; otherwise OK.
  MessageBoxWindow(QWidget* parent, BoxIcon icon, bool question, const QString& caption,
                   const QString& text);

  // IDOK, IDYES, IDNO or IDCANCEL, once the box is closed. Esc and the close
  // box answer Cancel, or OK where OK is the only button.
  int Answer() const { return m_answer; }

  // A label holds at most this many wrapped lines; more go into a text area
  // of up to kMaxAreaLines lines.
  static constexpr int kMaxLabelLines = 8;
  static constexpr int kMaxAreaLines = 16;

 protected:
  void reject() override;
  // A button's underlined letter answers without Alt, as in a Windows box.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QHBoxLayout* AddButtons(bool question);
  void FitToScreen();

  std::vector<QPushButton*> m_buttons;
  bool m_question = false;
  int m_answer = 0;
};

}  // namespace tamberlo::framework::detail

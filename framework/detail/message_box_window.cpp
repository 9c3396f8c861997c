/*
 * Shows a message with an icon and a row of buttons, and keeps the user's answer in m_answer. The
 * constructor measures the wrapped text first, since the line count decides between a plain label
 * and a scrolling text area, then builds the layout and places the finished box on the screen. A
 * button click, a bare letter key and a dismissal all end with m_answer set before the dialog
 * closes. The helpers above the class hold no state.
 */
#include "framework/detail/message_box_window.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "framework/detail/accessibility.h"
#include "framework/detail/widgets.h"
#include "framework/types.h"

namespace tamberlo::framework::detail {

namespace {

// What a screen reader says for the icon, which shows how grave the message is.
QString IconName(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Error:
      return QStringLiteral("Error");
    case BoxIcon::Question:
      return QStringLiteral("Question");
    // Leaves the switch, so that the return after it also covers a value outside the enumeration.
    case BoxIcon::Information:
      break;
  }
  return QStringLiteral("Information");
}

QStyle::StandardPixmap PixmapOf(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Error:
      return QStyle::SP_MessageBoxCritical;
    case BoxIcon::Question:
      return QStyle::SP_MessageBoxQuestion;
    case BoxIcon::Information:
      break;
  }
  return QStyle::SP_MessageBoxInformation;
}

// The outcome of measuring a text: the line count picks the widget and its height, the width sizes
// the label.
struct WrappedText {
  int lines = 0;
  int width = 0;  // of the widest line
};

// Beyond this many characters a text is not measured: it fills a text area
// of the greatest height either way.
constexpr qsizetype kMeasuredLength = 4'000;

// The longest run of characters without a space or a line break.
qsizetype LongestWord(const QString& text) {
  qsizetype longest = 0;
  qsizetype run = 0;
  for (const QChar c : text) {
    // Any white space ends the run: "ab cde" counts 1, 2, 0, 1, 2, 3 and gives 3.
    run = c.isSpace() ? 0 : run + 1;
    longest = std::max(longest, run);
  }
  return longest;
}

// How `text` wraps at `width` pixels.
WrappedText Wrap(const QString& text, const QFont& font, int width, QTextOption::WrapMode mode) {
  WrappedText result;
  // QTextLayout does not break at a line feed, so each paragraph gets its own layout. An empty one
  // still yields one line: "a\n\nb" counts as three.
  for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(mode);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      // The width must be set before the next createLine, since it decides where this line ends
      // and the next begins.
      line.setLineWidth(width);
      result.width = std::max(result.width, static_cast<int>(std::ceil(line.naturalTextWidth())));
      ++result.lines;
    }
    layout.endLayout();
  }
  return result;
}

// The screen area without panels, taken from the parent's screen so that the box is measured and
// placed where it will appear. Without any screen a fixed size stands in.
QRect AvailableArea(const QWidget* parent) {
  const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 800, 600);
}

}  // namespace

MessageBoxWindow::MessageBoxWindow(QWidget* parent, BoxIcon icon, bool question,
                                   const QString& caption, const QString& text)
    : QDialog(parent), m_question(question) {
  setWindowTitle(caption);
  setProperty(kAlertProperty, true);
  setModal(true);
  setPalette(DialogPalette());
  // Set before anything is measured: the metrics and Wrap below use font(), and the text widgets
  // inherit it.
  setFont(parent != nullptr ? parent->font() : DialogFont({}, 8));

  auto* iconLabel = new QLabel(this);
  const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  iconLabel->setPixmap(style()->standardIcon(PixmapOf(icon), nullptr, this).pixmap(iconSize));
  iconLabel->setAlignment(Qt::AlignTop);
  iconLabel->setAccessibleName(IconName(icon));

  // About seventy characters a line, less on a narrow screen.
  const QFontMetrics metrics(font());
  const QRect area = AvailableArea(parent);
  // With characters 7 pixels wide, a 1920 pixel area gives min(490, 1440) = 490, and a 600 pixel
  // one min(490, 450) = 450.
  const int widest = std::min(70 * metrics.averageCharWidth(), area.width() * 3 / 4);
  // Wrapped at spaces; a word longer than a line (a pasted list without line
  // breaks, say) is broken anywhere, which also keeps laying out a huge one
  // quick.
  const bool hugeWord = LongestWord(text) > 70;
  const QTextOption::WrapMode mode =
      hugeWord ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
  const WrappedText wrapped = text.size() <= kMeasuredLength
                                  ? Wrap(text, font(), widest, mode)
                                  : WrappedText{kMaxAreaLines + 1, widest};

  QWidget* body = nullptr;
  if (wrapped.lines <= kMaxLabelLines) {
    auto* label = new QLabel(text, this);
    label->setTextFormat(Qt::PlainText);  // texts quote what the user typed
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setFixedWidth(wrapped.width + 2);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    body = label;
  } else {
    auto* textArea = new QPlainTextEdit(this);
    textArea->setPlainText(text);
    textArea->setReadOnly(true);
    textArea->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    textArea->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    textArea->setWordWrapMode(mode);
    textArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const int frame =
        2 * textArea->frameWidth() + 2 * static_cast<int>(textArea->document()->documentMargin());
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, textArea);
    // Frame, document margins and scroll bar are added on top, which leaves the text the width it
    // was measured at, so the line count holds.
    textArea->setFixedWidth(widest + frame + scrollBar);
    // Room for the caption, the margins and the buttons on a small screen.
    const int roomLines = std::max(3, area.height() * 2 / 3 / metrics.lineSpacing());
    // With an area 600 high and lines of 16 pixels, roomLines is 400 / 16 = 25; the smallest of
    // the three limits wins and the rest is scrolled to.
    const int shownLines = std::min({wrapped.lines, kMaxAreaLines, roomLines});
    textArea->setFixedHeight(shownLines * metrics.lineSpacing() + frame);
    body = textArea;
  }
  body->setObjectName(QStringLiteral("messageText"));

  auto* row = new QHBoxLayout;
  row->addWidget(iconLabel, 0, Qt::AlignTop);
  row->addSpacing(metrics.averageCharWidth() * 2);
  row->addWidget(body, 1);
  auto* column = new QVBoxLayout(this);
  column->addLayout(row);
  column->addLayout(AddButtons(question));
  // Ties the dialog to its layout's size hint, so the user cannot resize it.
  column->setSizeConstraint(QLayout::SetFixedSize);
  FitToScreen();
}

QHBoxLayout* MessageBoxWindow::AddButtons(bool question) {
  // Centred, in the Windows order whatever the desktop's: Yes, No, Cancel.
  auto* row = new QHBoxLayout;
  row->addStretch();
  const auto add = [this, row](const QString& text, int answer) {
    auto* button = new QPushButton(text, this);
    connect(button, &QPushButton::clicked, this, [this, answer] {
      // Stored before done, which closes the dialog and lets a waiting exec return.
      m_answer = answer;
      done(answer);
    });
    row->addWidget(button);
    m_buttons.push_back(button);
  };
  if (question) {
    add(QStringLiteral("&Yes"), IDYES);
    add(QStringLiteral("&No"), IDNO);
    add(QStringLiteral("Cancel"), IDCANCEL);
  } else {
    add(QStringLiteral("OK"), IDOK);
  }
  row->addStretch();
  // The first button, Yes or OK, takes Enter. The vector is never empty here, as both branches
  // above add to it.
  m_buttons.front()->setDefault(true);
  m_buttons.front()->setFocus();
  return row;
}

void MessageBoxWindow::FitToScreen() {
  adjustSize();
  const QRect area = AvailableArea(parentWidget());
  // Bounded to the area, so that the upper limits passed to clamp below are never under the lower
  // ones, which std::clamp requires. The rectangle serves for the position alone.
  QRect frame(QPoint(0, 0), size().boundedTo(area.size()));
  const QWidget* parent = parentWidget();
  frame.moveCenter(parent != nullptr ? parent->geometry().center() : area.center());
  // QRect::right() is left + width - 1, hence the + 1: in an area from 0 to 1919 a box 400 wide
  // can start at 1520 at most.
  frame.moveLeft(std::clamp(frame.left(), area.left(), area.right() - frame.width() + 1));
  frame.moveTop(std::clamp(frame.top(), area.top(), area.bottom() - frame.height() + 1));
  move(frame.topLeft());
}

// Escape and the window's close button arrive here. QDialog::reject ends with result 0, which is
// none of the answers, so m_answer has to carry it: Cancel for a question, OK otherwise.
void MessageBoxWindow::reject() {
  m_answer = m_question ? IDCANCEL : IDOK;
  QDialog::reject();
}

void MessageBoxWindow::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier) {
    for (QPushButton* button : m_buttons) {
      // The mnemonic of "&Yes" is Alt+Y, so the bare key is compared as if Alt were held: Y or
      // Shift+Y presses Yes. Cancel and OK have no mnemonic and are passed over.
      const QKeySequence letter(QKeyCombination(Qt::AltModifier, Qt::Key(event->key())));
      if (!QKeySequence::mnemonic(button->text()).isEmpty() &&
          QKeySequence::mnemonic(button->text()) == letter) {
        button->click();
        return;
      }
    }
  }
  // Other keys, Enter and Escape among them, keep QDialog's handling.
  QDialog::keyPressEvent(event);
}

}  // namespace tamberlo::framework::detail

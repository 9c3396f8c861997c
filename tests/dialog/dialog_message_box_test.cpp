// The real message boxes on screen: they fit the screen whatever the text,
// show it unchanged, and answer as a Windows box does.

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>

#include "engine/messages.h"
#include "framework/message_box.h"
#include "framework/types.h"

using tamberlo::framework::AfxMessageBox;
using tamberlo::framework::IDCANCEL;
using tamberlo::framework::IDNO;
using tamberlo::framework::IDOK;
using tamberlo::framework::IDYES;
using tamberlo::framework::MB_ICONHAND;
using tamberlo::framework::MB_ICONINFORMATION;
using tamberlo::framework::MB_ICONQUESTION;
using tamberlo::framework::MB_YESNOCANCEL;

namespace {

constexpr unsigned kQuestion = MB_YESNOCANCEL | MB_ICONQUESTION;

// `count` lines "line 1" .. "line count".
std::string Lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += (i > 1 ? "\n" : "") + ("line " + std::to_string(i));
  return text;
}

}  // namespace

class DialogMessageBoxTest : public QObject {
  Q_OBJECT

  // Shows a real box; once it is up, runs `inspect` on it and presses `key`.
  // Returns the box's answer, or -1 if no box came up within five seconds.
  static int ShowAndPress(const std::string& text, unsigned type,
                          const std::function<void(QWidget&)>& inspect, Qt::Key key) {
    QTimer poll;
    QElapsedTimer waited;
    waited.start();
    bool seen = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* box = QApplication::activeModalWidget();
      if (box == nullptr || !box->isVisible()) {
        if (waited.elapsed() > 5000) poll.stop();
        return;
      }
      poll.stop();
      seen = true;
      inspect(*box);
      QTest::keyClick(box, key);
    });
    poll.start(10);
    const int answer = AfxMessageBox(text, type);
    return seen ? answer : -1;
  }

  // The box and its buttons lie wholly inside the screen's free area.
  static QString FitProblem(QWidget& box) {
    const QRect area = box.screen()->availableGeometry();
    if (!area.contains(box.frameGeometry())) {
      return QStringLiteral("box %1x%2 at %3,%4 leaves the screen %5x%6")
          .arg(box.width())
          .arg(box.height())
          .arg(box.x())
          .arg(box.y())
          .arg(area.width())
          .arg(area.height());
    }
    for (QPushButton* button : box.findChildren<QPushButton*>()) {
      const QRect inBox(button->mapTo(&box, QPoint(0, 0)), button->size());
      if (button->isHidden() || !box.rect().contains(inBox)) {
        return QStringLiteral("button %1 is not inside the box").arg(button->text());
      }
    }
    return {};
  }

 private slots:
  void aHugeLineScrollsInsideABoxThatFitsTheScreen() {
    // A substitution line of 200,000 characters without "=" and its message.
    const std::string text = tamberlo::SubstituteLineNoEqualsMessage(std::string(200'000, 'w'));
    QString problem = QStringLiteral("not inspected");
    QString shown;
    bool scrolls = false;
    QSize size;
    const int answer = ShowAndPress(
        text, MB_ICONHAND,
        [&](QWidget& box) {
          problem = FitProblem(box);
          size = box.frameGeometry().size();
          auto* area = box.findChild<QPlainTextEdit*>(QStringLiteral("messageText"));
          if (area == nullptr) {
            problem += QStringLiteral(" no text area");
            return;
          }
          shown = area->toPlainText();
          scrolls = area->isReadOnly() && area->verticalScrollBar()->maximum() > 0;
        },
        Qt::Key_Return);
    QCOMPARE(answer, IDOK);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(scrolls);
    QVERIFY(shown == QString::fromStdString(text));  // no QCOMPARE: 200,000 characters
    qInfo("a box for %zu characters: %dx%d on a %dx%d screen", text.size(), size.width(),
          size.height(), QGuiApplication::primaryScreen()->availableGeometry().width(),
          QGuiApplication::primaryScreen()->availableGeometry().height());
  }

  void aFewLinesAreALabelMoreAScrollableArea_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("label");
    const auto row = [](const char* name, const std::string& text, bool label) {
      QTest::newRow(name) << QString::fromStdString(text) << label;
    };
    row("a message of the engine", std::string(tamberlo::kTooManyPermutationsMessage), true);
    row("eight lines", Lines(8), true);
    row("nine lines", Lines(9), false);
    row("one line of 2,000 characters", std::string(2'000, 'x'), false);
  }

  void aFewLinesAreALabelMoreAScrollableArea() {
    QFETCH(QString, text);
    QFETCH(bool, label);
    QString problem = QStringLiteral("not inspected");
    QString shown;
    ShowAndPress(
        text.toStdString(), MB_ICONINFORMATION,
        [&](QWidget& box) {
          problem = FitProblem(box);
          // The text shows in the kind of widget the row asks for, and only there.
          auto* l = box.findChild<QLabel*>(QStringLiteral("messageText"));
          auto* a = box.findChild<QPlainTextEdit*>(QStringLiteral("messageText"));
          if (label && l != nullptr && a == nullptr) shown = l->text();
          if (!label && a != nullptr && l == nullptr) shown = a->toPlainText();
        },
        Qt::Key_Escape);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(shown, text);
  }

  void keysAnswerAsInAWindowsBox_data() {
    QTest::addColumn<unsigned>("type");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("answer");
    QTest::newRow("error, Enter") << MB_ICONHAND << int(Qt::Key_Return) << IDOK;
    QTest::newRow("error, Esc") << MB_ICONHAND << int(Qt::Key_Escape) << IDOK;
    QTest::newRow("question, Enter: Yes is the default")
        << kQuestion << int(Qt::Key_Return) << IDYES;
    QTest::newRow("question, Esc") << kQuestion << int(Qt::Key_Escape) << IDCANCEL;
    QTest::newRow("question, N") << kQuestion << int(Qt::Key_N) << IDNO;
    QTest::newRow("question, Y") << kQuestion << int(Qt::Key_Y) << IDYES;
  }

  void keysAnswerAsInAWindowsBox() {
    QFETCH(unsigned, type);
    QFETCH(int, key);
    QFETCH(int, answer);
    QCOMPARE(ShowAndPress(
                 "Question?", type, [](QWidget&) {}, static_cast<Qt::Key>(key)),
             answer);
  }
};

QTEST_MAIN(DialogMessageBoxTest)
#include "dialog_message_box_test.moc"

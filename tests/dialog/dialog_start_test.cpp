// The dialog as it opens, where its controls sit, and what the keys do.

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

#include "engine/messages.h"
#include "framework/types.h"
#include "tests/dialog/dialog_harness.h"

using tamberlo::framework::IDCANCEL;
using tamberlo::framework::IDOK;
using tamberlo::framework::MessageBoxKind;
using tamberlo::testing::DialogHarness;

namespace {

const char* const kCheckBoxes[] = {"quotedCheck", "bracketedCheck", "commonTyposCheck",
                                   "allTyposCheck"};

// How a control's rectangle may differ from its converted template one.
enum class Fit {
  Exact,
  WiderLabel,     // a label may run on to the right, never start elsewhere
  ClosedDropDown  // the template height includes the open list
};

}  // namespace

class DialogStartTest : public tamberlo::testing::DialogTest {
  Q_OBJECT

 private slots:
  void opensInItsInitialState() {
    DialogHarness& h = *m_harness;
    QWidget* window = h.Window();
    QCOMPARE(window->windowTitle(), QStringLiteral("Tamberlo"));
    QVERIFY(!window->windowIcon().isNull());

    FIND_WIDGET(tabs, QTabWidget, h, "tabControl");
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Original keywords"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Prefix/Append"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("Substitute"));
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(h.EditorText(), std::string());

    FIND_WIDGET(mode, QComboBox, h, "affixModeCombo");
    QCOMPARE(mode->count(), 3);
    QCOMPARE(mode->itemText(0), QStringLiteral("Prefix only"));
    QCOMPARE(mode->itemText(1), QStringLiteral("Append only"));
    QCOMPARE(mode->itemText(2), QStringLiteral("Prefix and Append"));
    QCOMPARE(mode->currentIndex(), 2);

    for (const char* name : kCheckBoxes) {
      FIND_WIDGET(box, QCheckBox, h, name);
      QVERIFY2(!box->isChecked(), name);
    }

    FIND_WIDGET(createList, QPushButton, h, "createListButton");
    QCOMPARE(window->focusWidget(), createList);
    // No default button: Enter means OK unless a push button has the focus.
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
      QVERIFY2(!button->isDefault(), qPrintable(button->objectName()));
    }
  }

  void isAFixedWindowWithoutMaximiseCentredOnTheScreen() {
    QWidget* window = m_harness->Window();
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(window->minimumSize(), window->maximumSize());

    // The frame is not known before the window shows, so the window may sit
    // off centre by the frame's width.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    const int slack =
        1 + std::max({client.left() - frame.left(), client.top() - frame.top(),
                      frame.right() - client.right(), frame.bottom() - client.bottom()});
    const QPoint centre = client.center();
    QVERIFY2(std::abs(centre.x() - area.center().x()) <= slack &&
                 std::abs(centre.y() - area.center().y()) <= slack,
             qPrintable(QStringLiteral("window centre %1,%2, screen centre %3,%4")
                            .arg(centre.x())
                            .arg(centre.y())
                            .arg(area.center().x())
                            .arg(area.center().y())));
  }

  void usesLiberationSansAndAWhiteBackground() {
    QWidget* window = m_harness->Window();
    QCOMPARE(QFontInfo(window->font()).family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(QFontInfo(window->font()).pointSize(), 8);
    QCOMPARE(window->palette().color(QPalette::Window), QColor(Qt::white));
    for (const char* name : kCheckBoxes) {
      FIND_WIDGET(box, QCheckBox, *m_harness, name);
      QCOMPARE(box->palette().color(QPalette::Window), QColor(Qt::white));
    }
    FIND_WIDGET(editor, QPlainTextEdit, *m_harness, "editText");
    QCOMPARE(editor->palette().color(QPalette::Base), QColor(Qt::white));
  }

  void everyTextIsDarkOnLightUnderADarkDesktopTheme() {
    // A dark theme as desktops give it: one palette for the program and
    // others for some classes of control.
    const QPalette before = QApplication::palette();
    QPalette dark(QColor(50, 50, 50), QColor(40, 40, 40));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
      dark.setColor(role, QColor(230, 230, 230));
    }
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Highlight, QColor(80, 80, 80));
    dark.setColor(QPalette::HighlightedText, QColor(230, 230, 230));
    QApplication::setPalette(dark);
    for (const char* cls : {"QPushButton", "QComboBox", "QTabBar", "QAbstractItemView"}) {
      QApplication::setPalette(dark, cls);
    }
    m_harness.reset();  // one dialog at a time: the message boxes are the harness's
    m_harness = std::make_unique<DialogHarness>();
    DialogHarness& h = *m_harness;
    h.PasteIntoEditor(QStringLiteral("hotel"));
    h.Boxes().Expect(MessageBoxKind::Information, IDOK);
    h.Click("createListButton");  // fills the status line

    const char* const texts[] = {"createListButton", "editText",       "usaStatesButton",
                                 "usaCitiesButton",  "tabControl",     "quotedCheck",
                                 "bracketedCheck",   "affixModeCombo", "affixModeLabel",
                                 "commonTyposCheck", "allTyposCheck",  "exportButton",
                                 "statusText"};
    for (const char* name : texts) {
      auto* control = h.Find<QWidget>(name);
      QVERIFY2(control != nullptr, name);
      const QImage image = control->grab().toImage();
      int darkPixels = 0;
      int lightPixels = 0;
      for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
          const int grey = qGray(image.pixel(x, y));
          darkPixels += grey < 80 ? 1 : 0;
          lightPixels += grey > 200 ? 1 : 0;
        }
      }
      const QString counts = QStringLiteral("%1: %2 dark and %3 light pixels of %4")
                                 .arg(QLatin1String(name))
                                 .arg(darkPixels)
                                 .arg(lightPixels)
                                 .arg(image.width() * image.height());
      QVERIFY2(darkPixels >= 10 && lightPixels > 4 * darkPixels, qPrintable(counts));
    }

    // The drop-down's list, and a selection in the editor, stay readable.
    FIND_WIDGET(mode, QComboBox, h, "affixModeCombo");
    const QPalette list = mode->view()->palette();
    QVERIFY(qGray(list.color(QPalette::Text).rgb()) < 80);
    QVERIFY(qGray(list.color(QPalette::Base).rgb()) > 200);
    FIND_WIDGET(editor, QPlainTextEdit, h, "editText");
    const QPalette edit = editor->palette();
    const auto contrast = [](QColor a, QColor b) {
      return std::abs(qGray(a.rgb()) - qGray(b.rgb()));
    };
    QVERIFY(contrast(edit.color(QPalette::Highlight), edit.color(QPalette::Base)) > 60);
    QVERIFY(contrast(edit.color(QPalette::Highlight), edit.color(QPalette::HighlightedText)) > 60);

    QApplication::setPalette(before);
  }

  void placesEveryControlAtItsTemplateRectangle_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("dialogUnits");
    QTest::addColumn<int>("fit");
    const auto row = [](const char* name, QRect rect, Fit fit) {
      QTest::newRow(name) << QString::fromLatin1(name) << rect << static_cast<int>(fit);
    };
    row("createListButton", {98, 217, 50, 14}, Fit::Exact);
    row("editText", {10, 22, 223, 125}, Fit::Exact);
    row("usaStatesButton", {189, 156, 50, 14}, Fit::Exact);
    row("usaCitiesButton", {189, 173, 50, 14}, Fit::Exact);
    row("tabControl", {7, 7, 231, 144}, Fit::Exact);
    row("quotedCheck", {7, 171, 133, 10}, Fit::WiderLabel);
    row("bracketedCheck", {7, 182, 139, 10}, Fit::WiderLabel);
    row("affixModeCombo", {58, 155, 85, 88}, Fit::ClosedDropDown);
    row("affixModeLabel", {7, 157, 46, 8}, Fit::WiderLabel);
    row("commonTyposCheck", {7, 193, 129, 10}, Fit::WiderLabel);
    row("allTyposCheck", {7, 204, 137, 10}, Fit::WiderLabel);
    row("exportButton", {152, 217, 50, 14}, Fit::Exact);  // ours, beside Create List
    row("placesButton", {189, 190, 50, 14}, Fit::Exact);  // ours, under USA Cities
    // Ours, in rows below the original ones.
    row("missingSpaceCheck", {7, 235, 66, 10}, Fit::WiderLabel);
    row("insertedKeyCheck", {76, 235, 60, 10}, Fit::WiderLabel);
    row("wrongVowelCheck", {139, 235, 60, 10}, Fit::WiderLabel);
    row("keyboardCombo", {58, 248, 85, 70}, Fit::ClosedDropDown);
    row("keyboardLabel", {7, 250, 46, 8}, Fit::WiderLabel);
    row("statusText", {7, 265, 232, 8}, Fit::Exact);
  }

  void placesEveryControlAtItsTemplateRectangle() {
    QFETCH(QString, name);
    QFETCH(QRect, dialogUnits);
    QFETCH(int, fit);
    QWidget* window = m_harness->Window();
    auto* control = window->findChild<QWidget*>(name);
    QVERIFY2(control != nullptr, qPrintable(QStringLiteral("no widget named \"%1\"").arg(name)));

    // Base units from the font that loaded: average letter width, height.
    const QFontMetrics metrics(window->font());
    const double letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    const double baseX = std::round(letters / 52.0);
    const double baseY = metrics.height();
    const auto toX = [&](int units) { return static_cast<int>(std::lround(units * baseX / 4.0)); };
    const auto toY = [&](int units) { return static_cast<int>(std::lround(units * baseY / 8.0)); };
    const QRect expected(toX(dialogUnits.x()), toY(dialogUnits.y()), toX(dialogUnits.width()),
                         toY(dialogUnits.height()));

    const QRect actual = control->geometry();
    const QString where = QStringLiteral("%1: expected %2,%3 %4x%5, got %6,%7 %8x%9")
                              .arg(name)
                              .arg(expected.x())
                              .arg(expected.y())
                              .arg(expected.width())
                              .arg(expected.height())
                              .arg(actual.x())
                              .arg(actual.y())
                              .arg(actual.width())
                              .arg(actual.height());
    QVERIFY2(actual.topLeft() == expected.topLeft(), qPrintable(where));
    switch (static_cast<Fit>(fit)) {
      case Fit::Exact:
        QVERIFY2(actual.size() == expected.size(), qPrintable(where));
        break;
      case Fit::WiderLabel:
        QVERIFY2(actual.height() == expected.height(), qPrintable(where));
        QVERIFY2(actual.width() >= expected.width(), qPrintable(where));
        // Clear of the place buttons, in the rows beside them.
        if (dialogUnits.y() < 217) QVERIFY2(actual.right() < toX(189), qPrintable(where));
        break;
      case Fit::ClosedDropDown:
        QVERIFY2(actual.width() == expected.width(), qPrintable(where));
        QVERIFY2(actual.height() <= expected.height(), qPrintable(where));
        break;
    }

    QCOMPARE(window->size(), QSize(toX(246), toY(278)));
  }

  void noTwoControlsOverlap() {
    // Labels may run wider and the drop-down is shorter than its template
    // rectangle; neither may reach a neighbour. The editor lies inside the
    // tab control on purpose.
    const QWidget* window = m_harness->Window();
    QList<const QWidget*> controls;
    for (const QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      controls << child;
    }
    QVERIFY(controls.size() >= 12);
    for (qsizetype i = 0; i < controls.size(); ++i) {
      for (qsizetype j = i + 1; j < controls.size(); ++j) {
        QStringList pair{controls[i]->objectName(), controls[j]->objectName()};
        pair.sort();
        if (pair == QStringList{QStringLiteral("editText"), QStringLiteral("tabControl")}) continue;
        QVERIFY2(!controls[i]->geometry().intersects(controls[j]->geometry()),
                 qPrintable(pair.join(QStringLiteral(" overlaps "))));
      }
    }
  }

  void theEditorClearsTheTabRowAndTheLabelSitsLevelWithTheDropDown() {
    DialogHarness& h = *m_harness;
    FIND_WIDGET(tabs, QTabWidget, h, "tabControl");
    FIND_WIDGET(editor, QPlainTextEdit, h, "editText");
    FIND_WIDGET(mode, QComboBox, h, "affixModeCombo");
    FIND_WIDGET(label, QLabel, h, "affixModeLabel");
    // The gap above the editor, below the tab row, is the one on its left.
    const int rowBottom = tabs->y() + tabs->tabBar()->geometry().bottom();
    const int gapAbove = editor->y() - rowBottom;
    const int gapLeft = editor->x() - tabs->x();
    QVERIFY2(std::abs(gapAbove - gapLeft) <= 1,
             qPrintable(QStringLiteral("%1 px above, %2 px left").arg(gapAbove).arg(gapLeft)));
    // A top-aligned label's line and the drop-down's centred text, middle to middle.
    const int labelMiddle = label->y() + QFontMetrics(label->font()).height() / 2;
    const int modeMiddle = mode->y() + mode->height() / 2;
    QVERIFY2(std::abs(labelMiddle - modeMiddle) <= 1,
             qPrintable(QStringLiteral("label %1, drop-down %2").arg(labelMiddle).arg(modeMiddle)));
  }

  void tabMovesFocusInTemplateOrder() {
    DialogHarness& h = *m_harness;
    QWidget* window = h.Window();
    // Template order, skipping the tab control.
    const char* const order[] = {
        "createListButton", "editText",        "usaStatesButton", "usaCitiesButton",
        "quotedCheck",      "bracketedCheck",  "affixModeCombo",  "commonTyposCheck",
        "allTyposCheck",    "exportButton",    "placesButton",    "missingSpaceCheck",
        "insertedKeyCheck", "wrongVowelCheck", "keyboardCombo",   "createListButton"};
    for (std::size_t i = 1; i <= std::size(order); ++i) {
      QWidget* from = window->focusWidget();
      QVERIFY2(from != nullptr && from->objectName() == QLatin1String(order[i - 1]),
               qPrintable(QStringLiteral("focus on %1, expected %2")
                              .arg(from != nullptr ? from->objectName() : QStringLiteral("none"),
                                   QLatin1String(order[i - 1]))));
      QTest::keyClick(from, Qt::Key_Tab);
    }
  }

  void enterOnACheckBoxOrTheDropDownEndsTheDialog_data() {
    QTest::addColumn<QString>("focus");
    QTest::newRow("check box") << QStringLiteral("quotedCheck");
    QTest::newRow("drop-down") << QStringLiteral("affixModeCombo");
  }

  void enterOnACheckBoxOrTheDropDownEndsTheDialog() {
    QFETCH(QString, focus);
    DialogHarness& h = *m_harness;
    auto* target = h.Window()->findChild<QWidget*>(focus);
    QVERIFY2(target != nullptr, qPrintable(QStringLiteral("no widget named \"%1\"").arg(focus)));
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Return);
    QCOMPARE(h.Dialog().GetEndResult(), std::optional<int>(IDOK));
    QVERIFY(h.Window()->isHidden());
  }

  // Create List first, while no keywords are typed, so that its press shows
  // the error; then USA States, which fills its tab.
  void enterPressesTheFocusedButton() {
    DialogHarness& h = *m_harness;
    FIND_WIDGET(createList, QPushButton, h, "createListButton");
    FIND_WIDGET(usaStates, QPushButton, h, "usaStatesButton");
    FIND_WIDGET(tabs, QTabWidget, h, "tabControl");
    h.Boxes().Expect(MessageBoxKind::Error, IDOK);
    createList->setFocus();
    QTest::keyClick(createList, Qt::Key_Return);
    QCOMPARE(h.Boxes().Shown().size(), std::size_t{1});
    QCOMPARE(h.Boxes().Shown()[0].text, std::string(tamberlo::kNoKeywordsMessage));

    usaStates->setFocus();
    QTest::keyClick(usaStates, Qt::Key_Return);
    QCOMPARE(tabs->currentIndex(), 1);
    QVERIFY(h.EditorText().starts_with("Alabama\r\n"));
    QCOMPARE(h.Dialog().GetEndResult(), std::nullopt);
  }

  void enterInTheEditorTakesALineBreak() {
    DialogHarness& h = *m_harness;
    FIND_WIDGET(editor, QWidget, h, "editText");
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(h.EditorText(), std::string("\r\n"));
    QCOMPARE(h.Dialog().GetEndResult(), std::nullopt);
  }

  void escapeAndTheCloseBoxCancelEvenWhileTyping_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Esc while typing") << QStringLiteral("editText") << false;
    QTest::newRow("Esc on a check box") << QStringLiteral("bracketedCheck") << false;
    QTest::newRow("Esc on Create List") << QStringLiteral("createListButton") << false;
    QTest::newRow("close box") << QStringLiteral("editText") << true;
  }

  void escapeAndTheCloseBoxCancelEvenWhileTyping() {
    QFETCH(QString, focus);
    QFETCH(bool, closeBox);
    DialogHarness& h = *m_harness;
    auto* target = h.Window()->findChild<QWidget*>(focus);
    QVERIFY2(target != nullptr, qPrintable(QStringLiteral("no widget named \"%1\"").arg(focus)));
    target->setFocus();
    if (focus == QLatin1String("editText")) QTest::keyClicks(target, QStringLiteral("hotel"));
    if (closeBox) {
      h.Window()->close();
    } else {
      QTest::keyClick(target, Qt::Key_Escape);
    }
    QCOMPARE(h.Dialog().GetEndResult(), std::optional<int>(IDCANCEL));
    QVERIFY(h.Window()->isHidden());
  }

  // An X clipboard that nobody owns offers no format at all.
  void ctrlVWithNothingCopiedPastesNothing() {
    DialogHarness& h = *m_harness;
    FIND_WIDGET(editor, QPlainTextEdit, h, "editText");
    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("hotel"));
    QGuiApplication::clipboard()->setMimeData(new QMimeData);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(h.EditorText(), std::string("hotel"));
  }

  void f1DoesNothing() {
    DialogHarness& h = *m_harness;
    FIND_WIDGET(editor, QPlainTextEdit, h, "editText");
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_F1);
    QCOMPARE(h.Dialog().GetEndResult(), std::nullopt);
    QVERIFY(h.Boxes().Shown().empty());
    QCOMPARE(h.EditorText(), std::string());
  }
};

QTEST_MAIN(DialogStartTest)
#include "dialog_start_test.moc"

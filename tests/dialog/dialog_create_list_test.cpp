// The three tabs sharing one editor, and Create List from any of them: what
// reaches the clipboard, which boxes appear, and what is left alone.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <memory>
#include <set>
#include <string>

#include "app/list_summary.h"
#include "app/messages.h"
#include "app/place_lists.h"
#include "engine/messages.h"
#include "engine/text.h"
#include "framework/clipboard.h"
#include "framework/types.h"
#include "tests/dialog/dialog_harness.h"

using tamberlo::framework::IDOK;
using tamberlo::framework::MessageBoxKind;
using tamberlo::testing::DialogHarness;
using tamberlo::testing::kClipboardBefore;

namespace {

// `count` lines "<stem>1" .. "<stem>count", LF-separated as pasted.
QString Lines(const char* stem, int count) {
  QStringList lines;
  for (int i = 1; i <= count; ++i) lines << QStringLiteral("%1%2").arg(QLatin1String(stem)).arg(i);
  return lines.join(QLatin1Char('\n'));
}

}  // namespace

class DialogCreateListTest : public tamberlo::testing::DialogTest {
  Q_OBJECT

  QStringList EndTest() override {
    tamberlo::framework::SetClipboardRefusesForTesting(false);
    tamberlo::framework::SetClipboardRunsOutOfMemoryForTesting(false);
    tamberlo::framework::SetClipboardKeepsListOnlyWhileRunningForTesting(false);
    return {};
  }

 private slots:
  void switchingTabsKeepsEachTextExactly_data() {
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<std::string>("kept");
    QTest::newRow("blank lines") << QStringLiteral("a\n\n\nb\n")
                                 << std::string("a\r\n\r\n\r\nb\r\n");
    QTest::newRow("spaces") << QStringLiteral("  two  words  \n ")
                            << std::string("  two  words  \r\n ");
    QTest::newRow("no-break space")
        << QStringLiteral("\u00A0hotel\u00A0") << std::string("\xC2\xA0hotel\xC2\xA0");
    QTest::newRow("line separator") << QStringLiteral("a\u2028b") << std::string("a\r\nb");
    QTest::newRow("only a line break") << QStringLiteral("\n") << std::string("\r\n");
  }

  void switchingTabsKeepsEachTextExactly() {
    QFETCH(QString, pasted);
    QFETCH(std::string, kept);
    DialogHarness& h = *m_harness;
    FIND_WIDGET(tabs, QTabWidget, h, "tabControl");
    // A different text on each tab, so a text in the wrong slot shows.
    for (int tab = 0; tab < 3; ++tab) {
      if (tab > 0) h.ClickTab(tab);
      QCOMPARE(tabs->currentIndex(), tab);
      h.PasteIntoEditor(QString::number(tab) + pasted);
    }
    // Round twice, so each text is stored and loaded more than once.
    for (int tab : {0, 1, 2, 1, 0, 2}) {
      h.ClickTab(tab);
      QCOMPARE(tabs->currentIndex(), tab);
      QCOMPARE(h.EditorText(), std::to_string(tab) + kept);
    }
  }

  void tabKeysSwitchTabsFromAnywhereKeepingEachText_data() {
    QTest::addColumn<QString>("focus");
    QTest::newRow("typing in the editor") << QStringLiteral("editText");
    QTest::newRow("on a check box") << QStringLiteral("quotedCheck");
    QTest::newRow("on the drop-down") << QStringLiteral("affixModeCombo");
    QTest::newRow("on Create List") << QStringLiteral("createListButton");
  }

  void tabKeysSwitchTabsFromAnywhereKeepingEachText() {
    QFETCH(QString, focus);
    DialogHarness& h = *m_harness;
    FIND_WIDGET(tabs, QTabWidget, h, "tabControl");
    FIND_WIDGET(mode, QComboBox, h, "affixModeCombo");
    auto* target = h.Window()->findChild<QWidget*>(focus);
    QVERIFY2(target != nullptr, qPrintable(focus));
    // Window shortcuts work in the active window only.
    h.Window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(h.Window()));
    struct Step {
      Qt::Key key;
      Qt::KeyboardModifiers modifiers;
      int tab;  // selected afterwards
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const Step steps[] = {
        {Qt::Key_Tab, ctrl, 1},          {Qt::Key_Tab, ctrl, 2},
        {Qt::Key_Tab, ctrl, 0},           // round the end
        {Qt::Key_Backtab, ctrlShift, 2},  // Ctrl+Shift+Tab, as X11 sends it
        {Qt::Key_PageUp, ctrl, 1},       {Qt::Key_PageDown, ctrl, 2},
        {Qt::Key_PageDown, ctrl, 0},
    };
    // Each tab gets its own text on the first visit; every later visit finds it.
    std::set<int> typed{0};
    h.PasteIntoEditor(QStringLiteral("text 0"));
    for (const Step& step : steps) {
      target->setFocus();
      QTest::keyClick(target, step.key, step.modifiers);
      QCOMPARE(tabs->currentIndex(), step.tab);
      QCOMPARE(h.Window()->focusWidget(), target);  // the focus stays where it was
      if (typed.insert(step.tab).second) {
        QCOMPARE(h.EditorText(), std::string());
        h.PasteIntoEditor(QStringLiteral("text %1").arg(step.tab));
      } else {
        QCOMPARE(h.EditorText(), "text " + std::to_string(step.tab));
      }
    }
    QCOMPARE(mode->currentIndex(), 2);  // the keys changed nothing else
  }

  void altWithALetterChangesNothing_data() {
    QTest::addColumn<QString>("focus");
    QTest::newRow("in the editor") << QStringLiteral("editText");
    QTest::newRow("on the drop-down") << QStringLiteral("affixModeCombo");
    QTest::newRow("on a check box") << QStringLiteral("quotedCheck");
    QTest::newRow("on Create List") << QStringLiteral("createListButton");
  }

  void altWithALetterChangesNothing() {
    QFETCH(QString, focus);
    DialogHarness& h = *m_harness;
    FIND_WIDGET(mode, QComboBox, h, "affixModeCombo");
    FIND_WIDGET(quoted, QCheckBox, h, "quotedCheck");
    h.PasteIntoEditor(QStringLiteral("hotel"));
    auto* target = h.Window()->findChild<QWidget*>(focus);
    QVERIFY2(target != nullptr, qPrintable(focus));
    target->setFocus();
    // The letters of the controls' own words: C(reate), U(SA), A(dd),
    // P(refix), and a few more.
    for (const char letter : {'c', 'u', 'a', 'p', 'q', 'b', 's', '1', ' '}) {
      QTest::keyClick(target, letter, Qt::AltModifier);
    }
    QCOMPARE(h.EditorText(), std::string("hotel"));
    QCOMPARE(mode->currentIndex(), 2);
    QVERIFY(!quoted->isChecked());
    QCOMPARE(h.Dialog().GetEndResult(), std::nullopt);
    QVERIFY(h.Boxes().Shown().empty());
    // Without Alt the editor still types, AltGr characters included.
    if (focus == QLatin1String("editText")) {
      QTest::keyClicks(target, QStringLiteral("s"));
      QTest::keyClick(target, Qt::Key_At, Qt::GroupSwitchModifier);
      QCOMPARE(h.EditorText(), std::string("hotels@"));
    }
  }

  void createListUsesEveryTabWhicheverIsShown_data() {
    QTest::addColumn<int>("shownTab");
    QTest::newRow("from Original keywords") << 0;
    QTest::newRow("from Prefix/Append") << 1;
    QTest::newRow("from Substitute") << 2;
  }

  void createListUsesEveryTabWhicheverIsShown() {
    QFETCH(int, shownTab);
    DialogHarness& h = *m_harness;
    FIND_WIDGET(tabs, QTabWidget, h, "tabControl");
    FIND_WIDGET(mode, QComboBox, h, "affixModeCombo");
    const QString texts[] = {QStringLiteral("hotel\nmotel"), QStringLiteral("cheap"),
                             QStringLiteral("hotel=inn")};
    // Type the shown tab last, so its text is only in the editor.
    for (int tab : {0, 1, 2}) {
      if (tab == shownTab) continue;
      h.ClickTab(tab);
      h.PasteIntoEditor(texts[tab]);
    }
    h.ClickTab(shownTab);
    h.PasteIntoEditor(texts[shownTab]);
    mode->setCurrentIndex(0);  // "Prefix only"
    const std::string shownText = h.EditorText();

    h.Boxes().Expect(MessageBoxKind::Information, IDOK);
    h.Click("createListButton");

    QCOMPARE(DialogHarness::ClipboardBytes(),
             std::string("hotel\r\nmotel\r\ncheap hotel\r\ncheap motel\r\ninn\r\ncheap inn"));
    QCOMPARE(h.Boxes().Shown().size(), std::size_t{1});
    QCOMPARE(h.Boxes().Shown()[0].text, std::string(tamberlo::kListCreatedMessage));
    QVERIFY(h.Boxes().Shown()[0].waitCursor);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(tabs->currentIndex(), shownTab);
    QCOMPARE(h.EditorText(), shownText);
  }

  void optionsReachTheList_data() {
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<int>("mode");
    QTest::addColumn<std::string>("list");
    QTest::newRow("none") << QStringList() << 2
                          << std::string("a\r\nb\r\nx a\r\nx b\r\na x\r\nb x");
    QTest::newRow("quoted") << QStringList{QStringLiteral("quotedCheck")} << 1
                            << std::string(
                                   "a\r\nb\r\na x\r\nb x\r\n\"a\"\r\n\"b\"\r\n\"a x\"\r\n\"b x\"");
    QTest::newRow("bracketed") << QStringList{QStringLiteral("bracketedCheck")} << 0
                               << std::string(
                                      "a\r\nb\r\nx a\r\nx b\r\n[a]\r\n[b]\r\n[x a]\r\n[x b]");
    QTest::newRow("all typos win over common typos")
        << QStringList{QStringLiteral("commonTyposCheck"), QStringLiteral("allTyposCheck")} << 0
        << std::string();
  }

  void optionsReachTheList() {
    QFETCH(QStringList, ticked);
    QFETCH(int, mode);
    QFETCH(std::string, list);
    DialogHarness& h = *m_harness;
    FIND_WIDGET(modeCombo, QComboBox, h, "affixModeCombo");
    h.PasteIntoEditor(QStringLiteral("a\nb"));
    h.ClickTab(1);
    h.PasteIntoEditor(QStringLiteral("x"));
    modeCombo->setCurrentIndex(mode);
    for (const QString& name : ticked) {
      auto* box = h.Window()->findChild<QCheckBox*>(name);
      QVERIFY2(box != nullptr, qPrintable(QStringLiteral("no QCheckBox named \"%1\"").arg(name)));
      QTest::mouseClick(box, Qt::LeftButton);
      QVERIFY(box->isChecked());
    }
    h.Boxes().Expect(MessageBoxKind::Information, IDOK);
    h.Click("createListButton");

    const std::string copied = DialogHarness::ClipboardBytes();
    if (!list.empty()) {
      QCOMPARE(copied, list);
      return;
    }
    // All typos: every single-keystroke variant of "a", "b", "x a", "x b",
    // so a dropped character gives "x" and a doubled one "aa"; common
    // misspellings alone would add neither.
    QVERIFY(copied.starts_with("a\r\nb\r\nx a\r\nx b\r\n"));
    QVERIFY(copied.find("\r\naa\r\n") != std::string::npos);
    QVERIFY(copied.find("\r\nxa\r\n") != std::string::npos);
  }

  void commonTyposReadTheDataFileBesideTheProgram() {
    DialogHarness& h = *m_harness;
    h.PasteIntoEditor(QStringLiteral("hotel"));
    FIND_WIDGET(box, QCheckBox, h, "commonTyposCheck");
    QTest::mouseClick(box, Qt::LeftButton);
    // "Unable to read file: ..." would come first, as an error box.
    h.Boxes().Expect(MessageBoxKind::Information, IDOK);
    h.Click("createListButton");
    QVERIFY(DialogHarness::ClipboardBytes().starts_with("hotel"));
  }

  void engineMessagesAreStopBoxes_data() {
    QTest::addColumn<QString>("keywords");
    QTest::addColumn<QString>("affixes");
    QTest::addColumn<QString>("substitutions");
    QTest::addColumn<std::string>("message");
    QTest::addColumn<bool>("created");
    QTest::newRow("no keywords") << QStringLiteral(" \n ") << QString() << QString()
                                 << std::string(tamberlo::kNoKeywordsMessage) << false;
    QTest::newRow("121 keywords") << Lines("k", 121) << QString() << QString()
                                  << std::string(tamberlo::kTooManyKeywordsMessage) << false;
    QTest::newRow("121 affix words") << QStringLiteral("a") << Lines("p", 121) << QString()
                                     << std::string(tamberlo::kTooManyAffixWordsMessage) << false;
    QTest::newRow("121 substitutions")
        << QStringLiteral("a") << QString() << Lines("x=y", 121)
        << std::string(tamberlo::kTooManySubstitutionsMessage) << false;
    QTest::newRow("10,000 permutations")
        << Lines("k", 100) << Lines("p", 9) << Lines("s=t", 9)
        << std::string(tamberlo::kTooManyPermutationsMessage) << false;
    QTest::newRow("substitution without =")
        << QStringLiteral("a") << QString() << QStringLiteral("colour color")
        << tamberlo::SubstituteLineNoEqualsMessage("colour color") << true;
  }

  void engineMessagesAreStopBoxes() {
    QFETCH(QString, keywords);
    QFETCH(QString, affixes);
    QFETCH(QString, substitutions);
    QFETCH(std::string, message);
    QFETCH(bool, created);
    DialogHarness& h = *m_harness;
    h.PasteIntoEditor(keywords);
    h.ClickTab(1);
    h.PasteIntoEditor(affixes);
    h.ClickTab(2);
    h.PasteIntoEditor(substitutions);

    h.Boxes().Expect(MessageBoxKind::Error, IDOK);
    if (created) h.Boxes().Expect(MessageBoxKind::Information, IDOK);
    h.Click("createListButton");

    const auto& shown = h.Boxes().Shown();
    QVERIFY(!shown.empty());
    QCOMPARE(shown[0].text, message);
    QVERIFY(shown[0].waitCursor);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    if (created) {
      QCOMPARE(DialogHarness::ClipboardBytes(), std::string("a"));
    } else {
      // A stopped build leaves the clipboard as it was.
      QCOMPARE(DialogHarness::ClipboardBytes(), std::string(kClipboardBefore));
    }
  }

  void aRefusedCopyIsReportedInsteadOfSuccess() {
    DialogHarness& h = *m_harness;
    h.PasteIntoEditor(QStringLiteral("hotel"));
    tamberlo::framework::SetClipboardRefusesForTesting(true);
    h.Boxes().Expect(MessageBoxKind::Error, IDOK);
    h.Click("createListButton");
    QCOMPARE(h.Boxes().Shown().size(), std::size_t{1});
    QCOMPARE(h.Boxes().Shown()[0].text, std::string(tamberlo::kUnableToCopyMessage));
    QCOMPARE(DialogHarness::ClipboardBytes(), std::string(kClipboardBefore));
  }

  // Where the list leaves the clipboard with us (a Wayland compositor without
  // data-control), the first success message says so, once; the list is
  // whole either way.
  void aListThatLeavesWithUsIsToldOnce() {
    DialogHarness& h = *m_harness;
    h.PasteIntoEditor(QStringLiteral("hotel\nmotel"));
    tamberlo::framework::SetClipboardKeepsListOnlyWhileRunningForTesting(true);
    h.Boxes().Expect(MessageBoxKind::Information, IDOK);
    h.Boxes().Expect(MessageBoxKind::Information, IDOK);
    h.Click("createListButton");
    h.Click("createListButton");
    QCOMPARE(h.Boxes().Shown().size(), std::size_t{2});
    QCOMPARE(h.Boxes().Shown()[0].text, std::string(tamberlo::kListCreatedMessage) + "\n\n" +
                                            std::string(tamberlo::kListLeavesWithUsNote));
    QCOMPARE(h.Boxes().Shown()[1].text, std::string(tamberlo::kListCreatedMessage));
    QCOMPARE(DialogHarness::ClipboardBytes(), std::string("hotel\r\nmotel"));
  }

  // Out of memory in the framework's copy is the engine's message with the
  // stop icon, from inside the handler; the clipboard and the texts stay.
  void runningOutOfMemoryInTheCopyShowsTheMessage() {
    DialogHarness& h = *m_harness;
    h.PasteIntoEditor(QStringLiteral("hotel\nmotel"));
    tamberlo::framework::SetClipboardRunsOutOfMemoryForTesting(true);
    h.Boxes().Expect(MessageBoxKind::Error, IDOK);
    h.Click("createListButton");
    QCOMPARE(h.Boxes().Shown().size(), std::size_t{1});
    QCOMPARE(h.Boxes().Shown()[0].text, std::string(tamberlo::kNotEnoughMemoryMessage));
    QCOMPARE(DialogHarness::ClipboardBytes(), std::string(kClipboardBefore));
    QCOMPARE(h.EditorText(), std::string("hotel\r\nmotel"));
    FIND_WIDGET(status, QLabel, h, "statusText");
    QCOMPARE(status->text(), QString());

    tamberlo::framework::SetClipboardRunsOutOfMemoryForTesting(false);
    h.Boxes().Expect(MessageBoxKind::Information, IDOK);
    h.Click("createListButton");
    QCOMPARE(DialogHarness::ClipboardBytes(), std::string("hotel\r\nmotel"));
  }

  void statusLineTellsWhatTheClipboardHolds() {
    DialogHarness& h = *m_harness;
    FIND_WIDGET(status, QLabel, h, "statusText");
    QCOMPARE(status->text(), QString());

    h.PasteIntoEditor(QStringLiteral("hotel\nmotel"));
    h.Boxes().Expect(MessageBoxKind::Information, IDOK);
    h.Click("createListButton");
    QCOMPARE(status->text(), QStringLiteral("2 keywords, 12 bytes on the clipboard"));
    QCOMPARE(h.Boxes().Shown().back().text, std::string(tamberlo::kListCreatedMessage));

    // A stopped build clears it: the clipboard still holds the old list, but
    // the line would read as if it came from this build.
    h.PasteIntoEditor(Lines("k", 121));
    h.Boxes().Expect(MessageBoxKind::Error, IDOK);
    h.Click("createListButton");
    QCOMPARE(status->text(), QString());
    QCOMPARE(DialogHarness::ClipboardBytes(), std::string("hotel\r\nmotel"));

    h.PasteIntoEditor(QStringLiteral("caf\u00E9"));
    h.Boxes().Expect(MessageBoxKind::Information, IDOK);
    h.Click("createListButton");
    QCOMPARE(status->text(), QStringLiteral("1 keyword, 5 bytes on the clipboard"));

    h.PasteIntoEditor(QStringLiteral("hotel"));
    tamberlo::framework::SetClipboardRefusesForTesting(true);
    h.Boxes().Expect(MessageBoxKind::Error, IDOK);
    h.Click("createListButton");
    QCOMPARE(status->text(), QString());
  }

  void theDialogsOwnTextsKeepTheirBytes() {
    // What users have always read, "Windows Clipboard" included; every other
    // test uses the constants.
    QCOMPARE(tamberlo::kListCreatedMessage,
             std::string_view("New list has been created and copied to the Windows Clipboard"));
    QCOMPARE(tamberlo::kUnableToCopyMessage,
             std::string_view("Unable to copy the list to the clipboard"));
    QCOMPARE(tamberlo::kReplaceWithStatesQuestion,
             std::string_view("Do you want to replace the existing prefix/append data with the "
                              "list of states?\n\nAnswer \"No\" to add the states to the end"));
    QCOMPARE(tamberlo::kReplaceWithCitiesQuestion,
             std::string_view("Do you want to replace the existing prefix/append data with the "
                              "list of cities?\n\nAnswer \"No\" to add the cities to the end"));
  }

  void sizesAreInDecimalUnits_data() {
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<QString>("shown");
    const auto row = [](quint64 bytes, const char* shown) {
      QTest::addRow("%llu", static_cast<unsigned long long>(bytes))
          << bytes << QString::fromLatin1(shown);
    };
    row(0, "0 bytes");
    row(1, "1 byte");
    row(999, "999 bytes");
    row(1'000, "1.0 KB");
    row(1'049, "1.0 KB");
    row(1'050, "1.1 KB");
    row(9'949, "9.9 KB");
    row(9'950, "10 KB");  // rounds up to ten: whole numbers from there
    row(999'499, "999 KB");
    row(999'500, "1.0 MB");  // 1,000 KB is shown as the next unit
    row(285'965'000, "286 MB");
    row(4'200'000'000, "4.2 GB");
    row(12'345'678'901'234, "12,346 GB");  // no unit above GB
  }

  void sizesAreInDecimalUnits() {
    QFETCH(quint64, bytes);
    QFETCH(QString, shown);
    QCOMPARE(QString::fromStdString(tamberlo::FormatSize(bytes)), shown);
  }

  void keywordCountsAreGroupedByThousands() {
    QCOMPARE(tamberlo::GroupThousands(0), std::string("0"));
    QCOMPARE(tamberlo::GroupThousands(999), std::string("999"));
    QCOMPARE(tamberlo::GroupThousands(1'000), std::string("1,000"));
    QCOMPARE(tamberlo::GroupThousands(10'438'425), std::string("10,438,425"));
    // Lines are counted by their CR LF separators, none after the last.
    QCOMPARE(tamberlo::ListSummary("a\r\nb\r\nc"),
             std::string("3 keywords, 7 bytes on the clipboard"));
  }

  void theClipboardHoldsUtf8TextWithCrLf() {
    DialogHarness& h = *m_harness;
    h.PasteIntoEditor(QStringLiteral("caf\u00E9\nna\u00EFve"));
    h.Boxes().Expect(MessageBoxKind::Information, IDOK);
    h.Click("createListButton");
    QCOMPARE(DialogHarness::ClipboardBytes(), std::string("caf\xC3\xA9\r\nna\xC3\xAFve"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("caf\u00E9\r\nna\u00EFve"));
  }
};

QTEST_MAIN(DialogCreateListTest)
#include "dialog_create_list_test.moc"

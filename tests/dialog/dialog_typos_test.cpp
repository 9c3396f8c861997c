// The typo kinds beyond "Add all typos" and the keyboard drop-down: what
// they add to the list, and that the keyboard is remembered between runs.

#include <QCheckBox>
#include <QComboBox>
#include <QTest>
#include <memory>
#include <string>

#include "framework/types.h"
#include "tests/dialog/dialog_harness.h"

using tamberlo::framework::IDOK;
using tamberlo::framework::MessageBoxKind;
using tamberlo::testing::DialogHarness;

class DialogTyposTest : public tamberlo::testing::DialogTest {
  Q_OBJECT

 private slots:
  void newKindsStartClearAndTheKeyboardOnUsQwerty() {
    for (const char* name : {"missingSpaceCheck", "insertedKeyCheck", "wrongVowelCheck"}) {
      auto* box = m_harness->Find<QCheckBox>(name);
      QVERIFY2(box != nullptr && !box->isChecked(), name);
    }
    FIND_WIDGET(keyboard, QComboBox, *m_harness, "keyboardCombo");
    const QStringList items = {"US QWERTY", "UK QWERTY", "German QWERTZ", "French AZERTY",
                               "Spanish QWERTY"};
    QCOMPARE(keyboard->count(), items.size());
    for (int i = 0; i < items.size(); ++i) QCOMPARE(keyboard->itemText(i), items[i]);
    QCOMPARE(keyboard->currentIndex(), 0);
  }

  void aKindOnItsOwnAndTheKeyboardGoIntoTheList() {
    DialogHarness& h = *m_harness;
    h.PasteIntoEditor(QStringLiteral("zug hotel"));
    h.Click("missingSpaceCheck");
    CreateList();
    QCOMPARE(DialogHarness::ClipboardBytes(), std::string("zug hotel\r\nzughotel"));

    // On QWERTZ the Z has T, G, H, U, 7 and 6 around it.
    FIND_WIDGET(keyboard, QComboBox, h, "keyboardCombo");
    keyboard->setCurrentIndex(2);
    emit keyboard->activated(2);
    h.Click("missingSpaceCheck");
    h.Click("allTyposCheck");
    CreateList();
    QVERIFY2(DialogHarness::ClipboardBytes().starts_with(
                 "zug hotel\r\ntug hotel\r\ngug hotel\r\nhug hotel\r\nuug hotel\r\n7ug hotel\r\n"),
             DialogHarness::ClipboardBytes().substr(0, 80).c_str());

    // The next run starts on the keyboard chosen last.
    m_harness.reset();
    m_harness = std::make_unique<DialogHarness>();
    FIND_WIDGET(again, QComboBox, *m_harness, "keyboardCombo");
    QCOMPARE(again->currentText(), QStringLiteral("German QWERTZ"));
  }

 private:
  void CreateList() {
    m_harness->Boxes().Expect(MessageBoxKind::Information, IDOK);
    m_harness->Click("createListButton");
  }
};

QTEST_MAIN(DialogTyposTest)
#include "dialog_typos_test.moc"

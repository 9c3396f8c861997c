// What assistive technology is told of the dialogs, read through QAccessible
// as Qt's AT-SPI bridge reads it: each control's role and name in tab order,
// labels tied to their controls, no hidden control, and the editor named by
// its tab. (The end-to-end test reads the same over AT-SPI, with the ids.)

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <memory>

#include "tests/dialog/dialog_harness.h"

using tamberlo::testing::DialogHarness;

namespace {

// "objectName|role|name|object names of its labels", one per child.
QStringList Rows(QWidget* window) {
  QStringList rows;
  QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(window);
  if (dialog == nullptr) return {QStringLiteral("<no accessible dialog>")};
  for (int i = 0; i < dialog->childCount(); ++i) {
    QAccessibleInterface* child = dialog->child(i);
    if (child == nullptr) {
      rows << QStringLiteral("<no child %1>").arg(i);
      continue;
    }
    QStringList labels;
    for (const auto& [label, relation] : child->relations(QAccessible::Label)) {
      labels << label->object()->objectName();
    }
    rows << QStringList{child->object()->objectName(), qAccessibleRoleString(child->role()),
                        child->text(QAccessible::Name), labels.join(QLatin1Char(','))}
                .join(QLatin1Char('|'));
    if (dialog->indexOfChild(child) != i)
      rows << QStringLiteral("<index of child %1 differs>").arg(i);
  }
  return rows;
}

QString AccessibleName(QWidget* widget) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  return accessible != nullptr ? accessible->text(QAccessible::Name) : QStringLiteral("<none>");
}

}  // namespace

class DialogAccessibilityTest : public tamberlo::testing::DialogTest {
  Q_OBJECT

 private slots:
  void mainDialogControlsInTabOrder() {
    const QStringList expected = {
        "createListButton|Button|Create List|",
        "editText|EditableText|Original keywords|",
        "usaStatesButton|Button|USA States|",
        "usaCitiesButton|Button|USA Cities|",
        "tabControl|Client|Original keywords|",
        "quotedCheck|CheckBox|Add quoted (phrase match) keywords|",
        "bracketedCheck|CheckBox|Add bracketed (exact match) keywords|",
        "affixModeCombo|ComboBox|Prefix/Append|affixModeLabel",
        "affixModeLabel|StaticText|Prefix/Append|",
        "commonTyposCheck|CheckBox|Add common typos and misspellings|",
        "allTyposCheck|CheckBox|Add all typos (generates a massive list)|",
        "exportButton|Button|Export...|",
        "placesButton|Button|Places...|",
        "missingSpaceCheck|CheckBox|Missing space|",
        "insertedKeyCheck|CheckBox|Inserted key|",
        "wrongVowelCheck|CheckBox|Wrong vowel|",
        "keyboardCombo|ComboBox|Keyboard|keyboardLabel",
        "keyboardLabel|StaticText|Keyboard|",
        "statusText|StaticText||",
    };
    QCOMPARE(Rows(m_harness->Window()), expected);
  }

  // Named by its label, the drop-down still reports its choice.
  void dropDownValueIsItsChoice() {
    FIND_WIDGET(combo, QWidget, *m_harness, "affixModeCombo");
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(combo);
    QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("Prefix and Append"));
    QCOMPARE(accessible->childCount(), 1);
    QCOMPARE(accessible->child(0)->role(), QAccessible::List);
  }

  // By a click, and by USA States, which moves to its tab from code.
  void editorIsNamedByItsTab() {
    FIND_WIDGET(editor, QWidget, *m_harness, "editText");
    m_harness->ClickTab(2);
    QCOMPARE(AccessibleName(editor), QStringLiteral("Substitute"));
    m_harness->Click("usaStatesButton");
    QCOMPARE(AccessibleName(editor), QStringLiteral("Prefix/Append"));
    m_harness->ClickTab(0);
    QCOMPARE(AccessibleName(editor), QStringLiteral("Original keywords"));
  }

  void placesDialogControlsInTabOrder() {
    const QStringList rows =
        RowsOfDialogOpenedBy("placesButton", [](QDialog*) { return QStringList(); });
    const QStringList expected = {
        "countryCombo|ComboBox|Country|countryLabel",
        "countryLabel|StaticText|Country|",
        "placeKindCombo|ComboBox|Places|placeKindLabel",
        "placeKindLabel|StaticText|Places|",
        "creditText|StaticText|Regions: ISO 3166-2 from iso-codes. Cities: GeoNames "
        "(geonames.org), CC BY 4.0.|",
        "addButton|Button|Add|",
        "cancelButton|Button|Cancel|",
    };
    QCOMPARE(rows, expected);
  }

  void exportDialogControlsInTabOrder() {
    const QStringList rows = RowsOfDialogOpenedBy("exportButton", [](QDialog* dialog) {
      // The hint under the ad group's field describes it.
      auto* adGroup = dialog->findChild<QWidget*>(QStringLiteral("adGroupEdit"));
      QAccessibleInterface* field = QAccessible::queryAccessibleInterface(adGroup);
      return QStringList{field != nullptr ? field->text(QAccessible::Description)
                                          : QStringLiteral("-")};
    });
    const QStringList expected = {
        "formatCombo|ComboBox|Format|formatLabel",
        "formatLabel|StaticText|Format|",
        "campaignEdit|EditableText|Campaign|campaignLabel",
        "campaignLabel|StaticText|Campaign|",
        "adGroupEdit|EditableText|Ad group|adGroupLabel",
        "adGroupLabel|StaticText|Ad group|",
        "adGroupHint|StaticText|{keyword}, {word}, {match} fill in the name|",
        "removeRejectedCheck|CheckBox|Remove keywords the platform rejects|",
        "removeDuplicatesCheck|CheckBox|Remove duplicates|",
        "negativeCheck|CheckBox|As negative keywords|",
        "groupingCombo|ComboBox|Ad groups|groupingLabel",
        "groupingLabel|StaticText|Ad groups|",
        "maxCpcEdit|EditableText|Max CPC|maxCpcLabel",
        "maxCpcLabel|StaticText|Max CPC|",
        "finalUrlEdit|EditableText|Final URL|finalUrlLabel",
        "finalUrlLabel|StaticText|Final URL|",
        "negativesEdit|EditableText|Negatives|negativesLabel",
        "negativesLabel|StaticText|Negatives|",
        "pausedCheck|CheckBox|Paused|",
        "labelsCheck|CheckBox|Labels|",
        "saveButton|Button|Save|",
        "cancelButton|Button|Cancel|",
        "{keyword}, {word}, {match} fill in the name",
    };
    QCOMPARE(rows, expected);
  }

 private:
  // The rows of the modal dialog that `button` opens, then what `more`
  // reads of it; the dialog is closed again. Empty if none opened.
  template <typename More>
  QStringList RowsOfDialogOpenedBy(const char* button, More more) {
    QStringList rows;
    QTimer::singleShot(0, [&rows, &more] {
      QDialog* dialog = nullptr;
      const bool opened = QTest::qWaitFor(
          [&dialog] {
            dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            return dialog != nullptr;
          },
          5000);
      if (!opened) return;
      rows = Rows(dialog) + more(dialog);
      dialog->reject();
    });
    m_harness->Click(button);
    return rows;
  }
};

QTEST_MAIN(DialogAccessibilityTest)
#include "dialog_accessibility_test.moc"

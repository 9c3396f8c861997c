// "USA States" and "USA Cities": the question, replace or add, and the tab
// switch that comes with them.

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/place_lists.h"
#include "framework/types.h"
#include "resources/places_dialog.h"
#include "tests/dialog/dialog_harness.h"

using tamberlo::framework::IDCANCEL;
using tamberlo::framework::IDNO;
using tamberlo::framework::IDYES;
using tamberlo::framework::MessageBoxKind;
using tamberlo::testing::DialogHarness;

namespace {

std::vector<std::string> SplitCrLf(std::string_view text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find("\r\n", start);
    lines.emplace_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return lines;
    start = end + 2;
  }
}

QDialog* OpenPlacesDialog() {
  auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
  return dialog != nullptr && dialog->windowTitle() == QLatin1String("Places") ? dialog : nullptr;
}

bool IsoCodesInstalled() {
  return QFile::exists(QStringLiteral("/usr/share/iso-codes/json/iso_3166-2.json"));
}

}  // namespace

class DialogPlaceListsTest : public tamberlo::testing::DialogTest {
  Q_OBJECT

 private slots:
  void placeListsHoldTheirNamesExactly() {
    struct Row {
      std::string_view list;
      std::size_t count;
      std::vector<std::pair<std::size_t, std::string>> names;  // 1-based position, name
    };
    const Row rows[] = {
        {tamberlo::kUsaStates,
         50,
         {{1, "Alabama"}, {12, "Idaho State"}, {47, "Washington"}, {50, "Wyoming"}}},
        {tamberlo::kUsaCities,
         100,
         {{1, "New York"},
          {24, "Nashville-Davidson"},
          {45, "Honolulu CDP"},
          {52, "St. Louis"},
          {76, "Glendale"},
          {93, "Glendale"},
          {100, "Grand Rapids"}}},
    };
    for (const Row& row : rows) {
      const std::vector<std::string> lines = SplitCrLf(row.list);
      QCOMPARE(lines.size(), row.count);
      for (const auto& [position, name] : row.names) QCOMPARE(lines[position - 1], name);
      for (const std::string& line : lines) {
        QVERIFY2(!line.empty() && line.find_first_of("\r\n") == std::string::npos, line.c_str());
      }
    }
  }

  void placeButtonsFillThePrefixAppendTab_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("existing");
    QTest::addColumn<int>("answer");  // 0: no question expected
    QTest::addColumn<std::string>("result");
    const std::string states(tamberlo::kUsaStates);
    const std::string cities(tamberlo::kUsaCities);
    const QString s = QStringLiteral("usaStatesButton");
    const QString c = QStringLiteral("usaCitiesButton");
    QTest::newRow("states, empty: no question") << s << QString() << 0 << states;
    QTest::newRow("cities, empty: no question") << c << QString() << 0 << cities;
    QTest::newRow("cities, No adds after the trimmed text")
        << c << QStringLiteral("cheap\n\n") << IDNO << "cheap\r\n" + cities;
    QTest::newRow("states, Yes replaces") << s << QStringLiteral("cheap") << IDYES << states;
    QTest::newRow("states, Cancel keeps the text")
        << s << QStringLiteral("cheap\n") << IDCANCEL << std::string("cheap\r\n");
    QTest::newRow("cities, only spaces still asks; No gives just the places")
        << c << QStringLiteral("   ") << IDNO << cities;
  }

  void placeButtonsFillThePrefixAppendTab() {
    QFETCH(QString, button);
    QFETCH(QString, existing);
    QFETCH(int, answer);
    QFETCH(std::string, result);
    DialogHarness& h = *m_harness;
    FIND_WIDGET(tabs, QTabWidget, h, "tabControl");
    h.ClickTab(1);
    h.PasteIntoEditor(existing);
    h.ClickTab(0);  // press the button from the first tab
    h.PasteIntoEditor(QStringLiteral("hotels"));

    if (answer != 0) h.Boxes().Expect(MessageBoxKind::Question, answer);
    h.Click(button.toLatin1().constData());

    QCOMPARE(tabs->currentIndex(), 1);
    QCOMPARE(h.EditorText(), result);
    if (answer != 0) {
      const bool cities = button == QLatin1String("usaCitiesButton");
      QCOMPARE(h.Boxes().Shown().size(), std::size_t{1});
      QCOMPARE(h.Boxes().Shown()[0].text,
               std::string(cities ? tamberlo::kReplaceWithCitiesQuestion
                                  : tamberlo::kReplaceWithStatesQuestion));
    }
    // The keywords went into their slot on the way.
    h.ClickTab(0);
    QCOMPARE(h.EditorText(), std::string("hotels"));
    h.ClickTab(1);
    QCOMPARE(h.EditorText(), result);
  }

  void statesTwiceWithNoGivesTheNamesTwice() {
    DialogHarness& h = *m_harness;
    h.Click("usaStatesButton");
    h.Boxes().Expect(MessageBoxKind::Question, IDNO);
    h.Click("usaStatesButton");
    const std::string states(tamberlo::kUsaStates);
    QCOMPARE(h.EditorText(), states + "\r\n" + states);
  }

  // Germany's Länder through Places..., the question as with the USA
  // buttons, and the choice remembered for next time.
  void placesAddsACountrysRegionsOrCities() {
    if (!IsoCodesInstalled()) QSKIP("iso-codes is not installed");
    DialogHarness& h = *m_harness;
    FIND_WIDGET(tabs, QTabWidget, h, "tabControl");
    RunPlaces([](QDialog* dialog) {
      auto* country = dialog->findChild<QComboBox*>(QStringLiteral("countryCombo"));
      auto* kind = dialog->findChild<QComboBox*>(QStringLiteral("placeKindCombo"));
      auto* credit = dialog->findChild<QLabel*>(QStringLiteral("creditText"));
      QVERIFY(country != nullptr && kind != nullptr && credit != nullptr);
      QCOMPARE(country->count(), 249);
      QCOMPARE(credit->text(), QString::fromUtf8(tamberlo::kPlacesCredit.data(),
                                                 static_cast<int>(tamberlo::kPlacesCredit.size())));
      QCOMPARE(kind->currentText(), QStringLiteral("Regions"));
      country->setCurrentIndex(country->findText(QStringLiteral("Germany")));
      QTest::keyClick(dialog, Qt::Key_Return);
    });
    QCOMPARE(tabs->currentIndex(), 1);
    const std::vector<std::string> lines = SplitCrLf(h.EditorText());
    QCOMPARE(lines.size(), std::size_t{16});
    QVERIFY(std::find(lines.begin(), lines.end(), "Bayern") != lines.end());

    // Cities now, added after the Länder; Germany is still chosen.
    h.Boxes().Expect(MessageBoxKind::Question, IDNO);
    RunPlaces([](QDialog* dialog) {
      auto* country = dialog->findChild<QComboBox*>(QStringLiteral("countryCombo"));
      auto* kind = dialog->findChild<QComboBox*>(QStringLiteral("placeKindCombo"));
      QVERIFY(country != nullptr && kind != nullptr);
      QCOMPARE(country->currentText(), QStringLiteral("Germany"));
      kind->setCurrentIndex(1);
      QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("addButton")), Qt::LeftButton);
    });
    QCOMPARE(h.Boxes().Shown().back().text, std::string(tamberlo::kReplaceWithPlacesQuestion));
    const std::vector<std::string> both = SplitCrLf(h.EditorText());
    QCOMPARE(both.size(), std::size_t{16 + 100});
    QCOMPARE(both[16], std::string("Berlin"));
  }

  // Cancel changes nothing, not even the tab; a country without regions
  // says so and the dialog stays for another choice.
  void placesCancelledOrEmptyChangesNothing() {
    if (!IsoCodesInstalled()) QSKIP("iso-codes is not installed");
    DialogHarness& h = *m_harness;
    FIND_WIDGET(tabs, QTabWidget, h, "tabControl");
    h.PasteIntoEditor(QStringLiteral("hotels"));
    h.Boxes().Expect(MessageBoxKind::Error, tamberlo::framework::IDOK);
    RunPlaces([](QDialog* dialog) {
      auto* country = dialog->findChild<QComboBox*>(QStringLiteral("countryCombo"));
      QVERIFY(country != nullptr);
      country->setCurrentIndex(country->findText(QStringLiteral("Aruba")));
      QTest::keyClick(dialog, Qt::Key_Return);
      QCOMPARE(OpenPlacesDialog(), dialog);
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QCOMPARE(h.Boxes().Shown().size(), std::size_t{1});
    QCOMPARE(h.Boxes().Shown()[0].text, std::string("iso-codes lists no regions of Aruba"));
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(h.EditorText(), std::string("hotels"));
  }

 private:
  // Clicks "Places..." and runs `act` on the Places dialog once it is up; a
  // dialog `act` leaves open is cancelled so the test goes on.
  void RunPlaces(const std::function<void(QDialog*)>& act) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
      QDialog* dialog = nullptr;
      if (!QTest::qWaitFor([&] { return (dialog = OpenPlacesDialog()) != nullptr; }, 5000)) {
        return;
      }
      ran = true;
      act(dialog);
      if (OpenPlacesDialog() == dialog) dialog->reject();
    });
    m_harness->Click("placesButton");
    QVERIFY2(ran, "the Places dialog did not open");
    QCOMPARE(OpenPlacesDialog(), nullptr);
  }
};

QTEST_MAIN(DialogPlaceListsTest)
#include "dialog_place_lists_test.moc"

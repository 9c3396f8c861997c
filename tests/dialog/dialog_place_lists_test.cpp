// "USA States" and "USA Cities": the question, replace or add, and the tab
// switch that comes with them.

#include <QTabWidget>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/place_lists.h"
#include "framework/types.h"
#include "tests/dialog/dialog_harness.h"

using tamberlo::framework::IDCANCEL;
using tamberlo::framework::IDNO;
using tamberlo::framework::IDYES;
using tamberlo::framework::MessageBoxKind;
using tamberlo::testing::DialogHarness;

Q_DECLARE_METATYPE(std::string)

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

}  // namespace

class DialogPlaceListsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { m_harness = std::make_unique<DialogHarness>(); }

  void cleanup() {
    const QString problems = tamberlo::testing::ProblemsText(m_harness->Boxes());
    m_harness.reset();
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
  }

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

 private:
  std::unique_ptr<DialogHarness> m_harness;
};

QTEST_MAIN(DialogPlaceListsTest)
#include "dialog_place_lists_test.moc"

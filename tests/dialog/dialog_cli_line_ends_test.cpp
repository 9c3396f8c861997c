// The dialog and tamberlo-cli build the same list from the same text, whatever
// its line ends: the text pasted into the dialog's editor and the same bytes
// in the CLI's input files give the same clipboard and output bytes.

#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "framework/types.h"
#include "tests/dialog/dialog_harness.h"

using tamberlo::framework::IDOK;
using tamberlo::framework::MessageBoxKind;
using tamberlo::testing::DialogHarness;

namespace {

// The list tamberlo-cli writes for these texts, affix words before the keywords.
std::string CliList(const std::string& keywords, const std::string& affixes,
                    const QTemporaryDir& dir) {
  const std::string affixFile = dir.filePath(QStringLiteral("a.txt")).toStdString();
  std::ofstream(affixFile, std::ios::binary) << affixes;
  std::istringstream in(keywords);
  std::ostringstream out;
  std::ostringstream err;
  const int status = tamberlo::cli::run(
      {"tamberlo-cli", "--keywords", "-", "--affix", affixFile, "--mode", "prefix"}, in, out, err);
  if (status != tamberlo::cli::kExitCreated) return "<exit " + std::to_string(status) + ">";
  return out.str();
}

}  // namespace

class DialogCliLineEndsTest : public QObject {
  Q_OBJECT

 private slots:
  void sameTextSameList_data() {
    QTest::addColumn<std::string>("keywords");
    QTest::addColumn<std::string>("affixes");
    QTest::addColumn<std::string>("list");  // what both must give
    const std::string twoByTwo =
        "hotel\r\nmotel\r\ncheap hotel\r\ncheap motel\r\nbest hotel\r\nbest motel";
    QTest::newRow("LF") << std::string("hotel\nmotel\n") << std::string("cheap\nbest\n")
                        << twoByTwo;
    QTest::newRow("CR LF") << std::string("hotel\r\nmotel\r\n") << std::string("cheap\r\nbest")
                           << twoByTwo;
    QTest::newRow("lone CR") << std::string("hotel\rmotel\r") << std::string("cheap\rbest")
                             << twoByTwo;
    QTest::newRow("CR CR LF") << std::string("hotel\r\r\nmotel") << std::string("cheap\r\r\nbest")
                              << twoByTwo;
    QTest::newRow("LF CR") << std::string("hotel\n\rmotel") << std::string("cheap\n\rbest")
                           << twoByTwo;
    QTest::newRow("no line end after the last line")
        << std::string("hotel\nmotel") << std::string("cheap\r\nbest") << twoByTwo;
    // The editor ends a line at the line and paragraph separators too.
    QTest::newRow("U+2028 and U+2029") << std::string("hotel\xE2\x80\xA8motel\xE2\x80\xA9")
                                       << std::string(
                                              "cheap\xE2\x80\xA9\xE2\x80\xA8\xE2\x80\xA9"
                                              "best")
                                       << twoByTwo;
    // Other characters that some programs take for line ends are not.
    QTest::newRow("NEL, VT and FF stay inside their lines")
        << std::string("hotel\xC2\x85motel\vinn\f") << std::string("cheap")
        << std::string("hotel\xC2\x85motel\vinn\r\ncheap hotel\xC2\x85motel\vinn");
    QTest::newRow("all of them in one text")
        << std::string("a\rb\r\nc\nd\r\r\ne") << std::string("x")
        << std::string("a\r\nb\r\nc\r\nd\r\ne\r\nx a\r\nx b\r\nx c\r\nx d\r\nx e");
  }

  void sameTextSameList() {
    QFETCH(std::string, keywords);
    QFETCH(std::string, affixes);
    QFETCH(std::string, list);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QCOMPARE(CliList(keywords, affixes, dir), list);

    DialogHarness h;
    FIND_WIDGET(mode, QComboBox, h, "affixModeCombo");
    h.PasteIntoEditor(QString::fromStdString(keywords));
    h.ClickTab(1);
    h.PasteIntoEditor(QString::fromStdString(affixes));
    mode->setCurrentIndex(0);  // "Prefix only"
    h.Boxes().Expect(MessageBoxKind::Information, IDOK);
    h.Click("createListButton");
    QCOMPARE(DialogHarness::ClipboardBytes(), list);
    const QString problems = tamberlo::testing::ProblemsText(h.Boxes());
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
  }
};

QTEST_MAIN(DialogCliLineEndsTest)
#include "dialog_cli_line_ends_test.moc"

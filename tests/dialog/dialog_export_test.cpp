// The Export dialog: its fields, the file it saves, what it remembers, and
// that it builds as Create List does while leaving the clipboard alone.

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/export_messages.h"
#include "engine/messages.h"
#include "framework/testing/file_dialog_script.h"
#include "framework/types.h"
#include "tests/dialog/dialog_harness.h"

using tamberlo::framework::IDOK;
using tamberlo::framework::MessageBoxKind;
using tamberlo::framework::testing::FileDialogPrompt;
using tamberlo::framework::testing::FileDialogScript;
using tamberlo::testing::DialogHarness;
using tamberlo::testing::kClipboardBefore;

namespace {

constexpr char kGoogleHeader[] = "Campaign,Ad group,Keyword,Criterion Type,Status\r\n";

std::string ReadFile(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

QDialog* OpenExportDialog() {
  auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
  return dialog != nullptr && dialog->windowTitle() == QLatin1String("Export") ? dialog : nullptr;
}

}  // namespace

class DialogExportTest : public tamberlo::testing::DialogTest {
  Q_OBJECT

  void BeginTest() override {
    QVERIFY(m_files.isValid());
    m_fileDialogs = std::make_unique<FileDialogScript>();
  }

  QStringList EndTest() override {
    QStringList problems;
    for (const std::string& problem : m_fileDialogs->Problems()) {
      problems << QString::fromStdString(problem);
    }
    m_fileDialogs.reset();
    return problems;
  }

 private slots:
  void fieldsFollowTheFormat() {
    RunExport([](QDialog* dialog) {
      auto* format = dialog->findChild<QComboBox*>(QStringLiteral("formatCombo"));
      auto* campaign = dialog->findChild<QLineEdit*>(QStringLiteral("campaignEdit"));
      auto* adGroup = dialog->findChild<QLineEdit*>(QStringLiteral("adGroupEdit"));
      QVERIFY(format != nullptr && campaign != nullptr && adGroup != nullptr);
      const QStringList items = {QStringLiteral("Keyword list"),
                                 QStringLiteral("Google Ads Editor"),
                                 QStringLiteral("Microsoft Advertising")};
      QCOMPARE(format->count(), items.size());
      for (int i = 0; i < items.size(); ++i) QCOMPARE(format->itemText(i), items[i]);
      QCOMPARE(format->currentIndex(), 0);
      QCOMPARE(dialog->focusWidget(), format);
      QVERIFY(!campaign->isEnabled() && !adGroup->isEnabled());
      for (const char* name : {"removeRejectedCheck", "removeDuplicatesCheck", "negativeCheck"}) {
        auto* box = dialog->findChild<QCheckBox*>(QLatin1String(name));
        QVERIFY2(box != nullptr && !box->isChecked(), name);
      }
      // The user's choice of an editor format opens the names and labels, and back.
      auto* labels = dialog->findChild<QCheckBox*>(QStringLiteral("labelsCheck"));
      QVERIFY(labels != nullptr && !labels->isEnabled());
      QTest::keyClick(format, Qt::Key_Down);
      QCOMPARE(format->currentIndex(), 1);
      QVERIFY(campaign->isEnabled() && adGroup->isEnabled() && labels->isEnabled());
      QTest::keyClick(format, Qt::Key_Down);
      QVERIFY(campaign->isEnabled() && adGroup->isEnabled() && labels->isEnabled());
      QTest::keyClick(format, Qt::Key_Up);
      QTest::keyClick(format, Qt::Key_Up);
      QVERIFY(!campaign->isEnabled() && !adGroup->isEnabled() && !labels->isEnabled());
      Click(dialog, "cancelButton");
    });
    QVERIFY(m_fileDialogs->Prompts().empty());
    QCOMPARE(DialogHarness::ClipboardBytes(), std::string(kClipboardBefore));
  }

  void savesAGoogleAdsEditorFileAndLeavesTheClipboard() {
    DialogHarness& h = *m_harness;
    h.PasteIntoEditor(QStringLiteral("Hotel\nhotel\ncheap, hotel"));
    h.Click("quotedCheck");
    const QString path = m_files.filePath(QStringLiteral("keywords.csv"));
    m_fileDialogs->Answer(path.toStdString());
    h.Boxes().Expect(MessageBoxKind::Information, IDOK);
    RunExport([](QDialog* dialog) {
      ChooseFormat(dialog, 1);
      Type(dialog, "campaignEdit", QStringLiteral("Hotels, \"US\""));
      Type(dialog, "adGroupEdit", QStringLiteral("Boston"));
      Click(dialog, "removeRejectedCheck");
      Click(dialog, "removeDuplicatesCheck");
      Click(dialog, "saveButton");
    });

    QCOMPARE(ReadFile(path), std::string(kGoogleHeader) +
                                 "\"Hotels, \"\"US\"\"\",Boston,Hotel,Broad,Paused\r\n"
                                 "\"Hotels, \"\"US\"\"\",Boston,Hotel,Phrase,Paused\r\n");
    QCOMPARE(m_fileDialogs->Prompts().size(), std::size_t{1});
    const FileDialogPrompt& prompt = m_fileDialogs->Prompts()[0];
    QCOMPARE(prompt.fileName, std::string("keywords.csv"));
    QCOMPARE(prompt.defaultExtension, std::string("csv"));
    QVERIFY(prompt.directory.empty());
    QCOMPARE(h.Boxes().Shown().size(), std::size_t{1});
    QCOMPARE(h.Boxes().Shown()[0].text, "2 keywords written to " + path.toStdString() +
                                            "\n\nRemoved 2 keywords: character not accepted"
                                            "\nRemoved 2 keywords: duplicate");
    QVERIFY(h.Boxes().Shown()[0].waitCursor);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(DialogHarness::ClipboardBytes(), std::string(kClipboardBefore));
    FIND_WIDGET(status, QLabel, h, "statusText");
    QVERIFY(status->text().isEmpty());
  }

  // The keyword list with nothing ticked is byte for byte what Create List
  // copies, from the same tabs and options, whichever tab is shown.
  void keywordListIsTheListCreateListCopies() {
    DialogHarness& h = *m_harness;
    h.PasteIntoEditor(QStringLiteral("hotel\nmotel"));
    h.ClickTab(1);
    h.PasteIntoEditor(QStringLiteral("cheap"));
    h.ClickTab(2);
    h.PasteIntoEditor(QStringLiteral("hotel=inn"));
    h.Click("bracketedCheck");
    const QString path = m_files.filePath(QStringLiteral("keywords.txt"));
    m_fileDialogs->Answer(path.toStdString());
    h.Boxes().Expect(MessageBoxKind::Information, IDOK);
    RunExport([](QDialog* dialog) { Click(dialog, "saveButton"); });
    QCOMPARE(m_fileDialogs->Prompts().at(0).fileName, std::string("keywords.txt"));
    QCOMPARE(h.Boxes().Shown().at(0).text, "18 keywords written to " + path.toStdString());
    QCOMPARE(DialogHarness::ClipboardBytes(), std::string(kClipboardBefore));

    h.Boxes().Expect(MessageBoxKind::Information, IDOK);
    h.Click("createListButton");
    QCOMPARE(ReadFile(path), DialogHarness::ClipboardBytes());
  }

  // The keyword list has no platform of its own; its rules are Google Ads',
  // which refuse the comma that Microsoft Advertising would take.
  void keywordListIsCheckedForGoogleAdsAndCanBeNegative() {
    DialogHarness& h = *m_harness;
    h.PasteIntoEditor(QStringLiteral("Hotel\ncheap, hotel"));
    h.Click("bracketedCheck");
    const QString path = m_files.filePath(QStringLiteral("negatives.txt"));
    m_fileDialogs->Answer(path.toStdString());
    h.Boxes().Expect(MessageBoxKind::Information, IDOK);
    RunExport([](QDialog* dialog) {
      Click(dialog, "removeRejectedCheck");
      Click(dialog, "negativeCheck");
      Click(dialog, "saveButton");
    });
    QCOMPARE(ReadFile(path), std::string("-Hotel\r\n-[Hotel]"));
    QCOMPARE(h.Boxes().Shown().at(0).text, "2 keywords written to " + path.toStdString() +
                                               "\n\nRemoved 2 keywords: character not accepted");
  }

  void remembersFormatNamesAndFolderOnly() {
    DialogHarness& h = *m_harness;
    h.PasteIntoEditor(QStringLiteral("a"));
    const QString folder = m_files.filePath(QStringLiteral("exports"));
    QVERIFY(QDir().mkpath(folder));
    m_fileDialogs->Answer((folder + QStringLiteral("/negatives.csv")).toStdString());
    h.Boxes().Expect(MessageBoxKind::Information, IDOK);
    RunExport([](QDialog* dialog) {
      ChooseFormat(dialog, 2);
      Type(dialog, "campaignEdit", QStringLiteral("C"));
      Type(dialog, "adGroupEdit", QStringLiteral("G"));
      Click(dialog, "negativeCheck");
      Click(dialog, "saveButton");
    });
    QCOMPARE(h.Boxes().Shown().at(0).text,
             "1 keyword written to " + folder.toStdString() +
                 "/negatives.csv\n\n1 broad negative written as phrase");

    // A second export opens as the first was left, but with no box ticked.
    m_fileDialogs->Answer(std::nullopt);
    RunExport([](QDialog* dialog) {
      QCOMPARE(dialog->findChild<QComboBox*>(QStringLiteral("formatCombo"))->currentIndex(), 2);
      auto* campaign = dialog->findChild<QLineEdit*>(QStringLiteral("campaignEdit"));
      QCOMPARE(campaign->text(), QStringLiteral("C"));
      QVERIFY(campaign->isEnabled());
      QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("adGroupEdit"))->text(),
               QStringLiteral("G"));
      QVERIFY(!dialog->findChild<QCheckBox*>(QStringLiteral("negativeCheck"))->isChecked());
      Click(dialog, "saveButton");  // the file dialog is cancelled: the dialog stays
      QVERIFY(dialog->isVisible());
      Click(dialog, "cancelButton");
    });
    QCOMPARE(m_fileDialogs->Prompts().size(), std::size_t{2});
    QCOMPARE(m_fileDialogs->Prompts()[1].directory, folder.toStdString());
  }

  void stoppedBuildShowsTheEngineMessagesAndWritesNothing() {
    DialogHarness& h = *m_harness;
    const QString path = m_files.filePath(QStringLiteral("none.txt"));
    m_fileDialogs->Answer(path.toStdString());
    h.Boxes().Expect(MessageBoxKind::Error, IDOK);
    RunExport([](QDialog* dialog) { Click(dialog, "saveButton"); });
    QCOMPARE(h.Boxes().Shown().at(0).text, std::string(tamberlo::kNoKeywordsMessage));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(DialogHarness::ClipboardBytes(), std::string(kClipboardBefore));
  }

  // A link that another user planted at the suggested name in a shared
  // folder is replaced by the new file; the file it pointed to stays.
  void plantedLinkIsReplacedNotFollowed() {
    if (::geteuid() != 0) QSKIP("only root can plant a link as another user");
    DialogHarness& h = *m_harness;
    h.PasteIntoEditor(QStringLiteral("a"));
    const QString shared = m_files.filePath(QStringLiteral("shared"));
    QVERIFY(QDir().mkpath(shared));
    QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
    const std::string victim = m_files.filePath(QStringLiteral("root-only.txt")).toStdString();
    std::ofstream(victim) << "root only";
    const std::string link = (shared + QStringLiteral("/keywords.txt")).toStdString();
    QVERIFY(::symlink(victim.c_str(), link.c_str()) == 0);
    QVERIFY(::lchown(link.c_str(), 65534, 65534) == 0);
    m_fileDialogs->Answer(link);
    h.Boxes().Expect(MessageBoxKind::Information, IDOK);
    RunExport([](QDialog* dialog) { Click(dialog, "saveButton"); });
    QCOMPARE(h.Boxes().Shown().at(0).text, "1 keyword written to " + link);
    QVERIFY(!QFileInfo(QString::fromStdString(link)).isSymLink());
    QCOMPARE(ReadFile(QString::fromStdString(link)), std::string("a"));
    QCOMPARE(ReadFile(QString::fromStdString(victim)), std::string("root only"));
  }

  // A device that is full says so in the system's words, and the dialog
  // stays open for another name.
  void fullDeviceIsNamedAsSuch() {
    DialogHarness& h = *m_harness;
    h.PasteIntoEditor(QStringLiteral("a"));
    m_fileDialogs->Answer(std::string("/dev/full"));
    h.Boxes().Expect(MessageBoxKind::Error, IDOK);
    RunExport([](QDialog* dialog) {
      Click(dialog, "saveButton");
      QVERIFY(dialog->isVisible());
      Click(dialog, "cancelButton");
    });
    QCOMPARE(h.Boxes().Shown().at(0).text,
             std::string("Unable to write file: /dev/full\n\nNo space left on device"));
  }

  void missingNamesAndAnUnwritableFileKeepTheDialogOpen() {
    DialogHarness& h = *m_harness;
    h.PasteIntoEditor(QStringLiteral("a"));
    const std::string unwritable = m_files.filePath(QStringLiteral("missing/k.csv")).toStdString();
    const QString path = m_files.filePath(QStringLiteral("k.csv"));
    m_fileDialogs->Answer(unwritable);
    m_fileDialogs->Answer(path.toStdString());
    h.Boxes().Expect(MessageBoxKind::Error, IDOK);
    h.Boxes().Expect(MessageBoxKind::Error, IDOK);
    h.Boxes().Expect(MessageBoxKind::Information, IDOK);
    RunExport([](QDialog* dialog) {
      ChooseFormat(dialog, 1);
      Type(dialog, "campaignEdit", QStringLiteral("C"));
      Click(dialog, "saveButton");  // no ad group
      QVERIFY(dialog->isVisible());
      QCOMPARE(dialog->focusWidget(), dialog->findChild<QLineEdit*>(QStringLiteral("adGroupEdit")));
      Type(dialog, "adGroupEdit", QStringLiteral("G"));
      Click(dialog, "saveButton");  // into a folder that does not exist
      QVERIFY(dialog->isVisible());
      Click(dialog, "saveButton");
    });
    const auto& shown = h.Boxes().Shown();
    QCOMPARE(shown.size(), std::size_t{3});
    QCOMPARE(shown[0].text, std::string("Google Ads Editor and Microsoft Advertising files need a "
                                        "campaign and an ad group"));
    QVERIFY2(shown[1].text.starts_with("Unable to write file: " + unwritable + "\n\n"),
             shown[1].text.c_str());
    QCOMPARE(ReadFile(path), std::string(kGoogleHeader) + "C,G,a,Broad,Paused\r\n");
  }

  // A geo campaign from the dialog: one ad group per word, a bid, a final URL,
  // campaign negatives, enabled, labelled; all but the negatives remembered.
  void campaignFieldsGoIntoTheFileAndAreRemembered() {
    DialogHarness& h = *m_harness;
    h.PasteIntoEditor(QStringLiteral("hotel"));
    h.ClickTab(1);
    h.PasteIntoEditor(QStringLiteral("Boston"));
    const QString path = m_files.filePath(QStringLiteral("geo.csv"));
    m_fileDialogs->Answer(path.toStdString());
    h.Boxes().Expect(MessageBoxKind::Information, IDOK);
    RunExport([](QDialog* dialog) {
      ChooseFormat(dialog, 1);
      Type(dialog, "campaignEdit", QStringLiteral("C"));
      Type(dialog, "adGroupEdit", QStringLiteral("Hotels {word}"));
      auto* grouping = dialog->findChild<QComboBox*>(QStringLiteral("groupingCombo"));
      QVERIFY(grouping != nullptr);
      QCOMPARE(grouping->count(), 5);
      while (grouping->currentIndex() < 2) QTest::keyClick(grouping, Qt::Key_Down);
      Type(dialog, "maxCpcEdit", QStringLiteral("0.75"));
      Type(dialog, "finalUrlEdit", QStringLiteral("https://example.com/{word}"));
      auto* negatives = dialog->findChild<QWidget*>(QStringLiteral("negativesEdit"));
      QVERIFY(negatives != nullptr);
      negatives->setFocus();
      QTest::keyClicks(negatives, QStringLiteral("jobs"));
      Click(dialog, "pausedCheck");
      Click(dialog, "labelsCheck");
      Click(dialog, "saveButton");
    });
    QCOMPARE(ReadFile(path),
             std::string("Campaign,Ad group,Keyword,Criterion Type,Status,Max CPC,Final URL,"
                         "Labels\r\n"
                         "C,,jobs,Campaign Negative Broad,,,,\r\n"
                         "C,Hotels,hotel,Broad,Enabled,0.75,https://example.com/,seed\r\n"
                         "C,Hotels Boston,Boston hotel,Broad,Enabled,0.75,https://example.com/"
                         "Boston,prefix\r\n"
                         "C,Hotels Boston,hotel Boston,Broad,Enabled,0.75,https://example.com/"
                         "Boston,append\r\n"));

    RunExport([](QDialog* dialog) {
      QCOMPARE(dialog->findChild<QComboBox*>(QStringLiteral("groupingCombo"))->currentIndex(), 2);
      QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("maxCpcEdit"))->text(),
               QStringLiteral("0.75"));
      QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("finalUrlEdit"))->text(),
               QStringLiteral("https://example.com/{word}"));
      QVERIFY(!dialog->findChild<QAbstractButton*>(QStringLiteral("pausedCheck"))->isChecked());
      QVERIFY(dialog->findChild<QAbstractButton*>(QStringLiteral("labelsCheck"))->isChecked());
      auto* negatives = dialog->findChild<QWidget*>(QStringLiteral("negativesEdit"));
      QCOMPARE(negatives->property("plainText").toString(), QString());
    });
  }

  // A campaign negative the platform refuses is removed and counted as a
  // keyword the platform refuses is.
  void refusedCampaignNegativeIsRemovedAndCounted() {
    DialogHarness& h = *m_harness;
    h.PasteIntoEditor(QStringLiteral("hotel"));
    const QString path = m_files.filePath(QStringLiteral("negatives.csv"));
    m_fileDialogs->Answer(path.toStdString());
    h.Boxes().Expect(MessageBoxKind::Information, IDOK);
    RunExport([](QDialog* dialog) {
      ChooseFormat(dialog, 1);
      Type(dialog, "campaignEdit", QStringLiteral("C"));
      Type(dialog, "adGroupEdit", QStringLiteral("G"));
      auto* negatives = dialog->findChild<QWidget*>(QStringLiteral("negativesEdit"));
      QVERIFY(negatives != nullptr);
      negatives->setFocus();
      QTest::keyClicks(negatives, QStringLiteral("jobs"));
      QTest::keyClick(negatives, Qt::Key_Return);
      QTest::keyClicks(negatives, QStringLiteral("(free)"));
      Click(dialog, "removeRejectedCheck");
      Click(dialog, "saveButton");
    });
    QCOMPARE(ReadFile(path), std::string(kGoogleHeader) +
                                 "C,,jobs,Campaign Negative Broad,\r\nC,G,hotel,Broad,Paused\r\n");
    QCOMPARE(h.Boxes().Shown().at(0).text, "1 keyword written to " + path.toStdString() +
                                               "\n\nRemoved 1 keyword: character not accepted");
  }

  // A final URL over the platform's limit once filled writes nothing and
  // keeps the dialog open; one too long however it is filled is said before
  // the file is asked for.
  void finalUrlOverTheLimitWritesNothing() {
    DialogHarness& h = *m_harness;
    h.PasteIntoEditor(QStringLiteral("hotel"));
    const QString path = m_files.filePath(QStringLiteral("long.csv"));
    m_fileDialogs->Answer(path.toStdString());
    h.Boxes().Expect(MessageBoxKind::Error, IDOK);
    h.Boxes().Expect(MessageBoxKind::Error, IDOK);
    const std::string url = "https://example.com/" + std::string(2'025, 'a') + "{keyword}";
    const std::string fixedUrl = "https://example.com/" + std::string(2'030, 'a');
    RunExport([&url, &fixedUrl](QDialog* dialog) {
      ChooseFormat(dialog, 2);
      Type(dialog, "campaignEdit", QStringLiteral("C"));
      Type(dialog, "adGroupEdit", QStringLiteral("G"));
      auto* finalUrl = dialog->findChild<QLineEdit*>(QStringLiteral("finalUrlEdit"));
      QVERIFY(finalUrl != nullptr);
      finalUrl->setText(QString::fromStdString(url));
      Click(dialog, "saveButton");
      QVERIFY(dialog->isVisible());
      finalUrl->setText(QString::fromStdString(fixedUrl));
      Click(dialog, "saveButton");
      QVERIFY(dialog->isVisible());
    });
    const std::string tail =
        "...' of ad group 'G' is longer than the 2,048 characters Microsoft Advertising accepts";
    QCOMPARE(h.Boxes().Shown().size(), std::size_t{2});
    QCOMPARE(h.Boxes().Shown()[0].text, "Final URL '" + url.substr(0, 60) + tail);
    QCOMPARE(h.Boxes().Shown()[1].text, "Final URL '" + fixedUrl.substr(0, 60) + tail);
    QCOMPARE(m_fileDialogs->Prompts().size(), std::size_t{1});
    QVERIFY(!QFile::exists(path));
  }

  // More campaign negatives than Microsoft Advertising takes writes nothing
  // and keeps the dialog open, saying so.
  void negativesOverMicrosoftsLimitWriteNothing() {
    DialogHarness& h = *m_harness;
    h.PasteIntoEditor(QStringLiteral("hotel"));
    const QString path = m_files.filePath(QStringLiteral("too-many-negatives.csv"));
    m_fileDialogs->Answer(path.toStdString());
    h.Boxes().Expect(MessageBoxKind::Error, IDOK);
    QString negatives;
    for (int i = 0; i <= 20'000; ++i) negatives += QStringLiteral("n%1\n").arg(i);
    RunExport([&negatives](QDialog* dialog) {
      ChooseFormat(dialog, 2);
      Type(dialog, "campaignEdit", QStringLiteral("C"));
      Type(dialog, "adGroupEdit", QStringLiteral("G"));
      auto* edit = dialog->findChild<QPlainTextEdit*>(QStringLiteral("negativesEdit"));
      QVERIFY(edit != nullptr);
      edit->setPlainText(negatives);
      Click(dialog, "saveButton");
      QVERIFY(dialog->isVisible());
    });
    QCOMPARE(h.Boxes().Shown().size(), std::size_t{1});
    QCOMPARE(h.Boxes().Shown()[0].text,
             std::string("Campaign 'C' has more than the 20,000 negative keywords Microsoft "
                         "Advertising accepts in a campaign"));
    QVERIFY(!QFile::exists(path));
  }

  void campaignFieldsThatCannotBeUsedKeepTheDialogOpen() {
    DialogHarness& h = *m_harness;
    h.PasteIntoEditor(QStringLiteral("a"));
    h.Boxes().Expect(MessageBoxKind::Error, IDOK);
    h.Boxes().Expect(MessageBoxKind::Error, IDOK);
    h.Boxes().Expect(MessageBoxKind::Error, IDOK);
    h.Boxes().Expect(MessageBoxKind::Error, IDOK);
    RunExport([](QDialog* dialog) {
      ChooseFormat(dialog, 2);
      Type(dialog, "campaignEdit", QStringLiteral("C"));
      Type(dialog, "adGroupEdit", QStringLiteral("G {word}"));
      Click(dialog, "saveButton");
      Type(dialog, "adGroupEdit", QStringLiteral("G"));
      Type(dialog, "maxCpcEdit", QStringLiteral("1,20"));
      Click(dialog, "saveButton");
      Type(dialog, "maxCpcEdit", QStringLiteral("1.20"));
      Type(dialog, "finalUrlEdit", QStringLiteral("example.com"));
      Click(dialog, "saveButton");
      Type(dialog, "finalUrlEdit", QStringLiteral("https://a.com/; https://b.com/"));
      Click(dialog, "saveButton");
      QVERIFY(dialog->isVisible());
    });
    const auto& shown = h.Boxes().Shown();
    QCOMPARE(shown.size(), std::size_t{4});
    QCOMPARE(shown[0].text, std::string("The ad group name has {word}, which is only filled in "
                                        "with one ad group per word"));
    QCOMPARE(shown[1].text, std::string(tamberlo::kMaxCpcNotAnAmountMessage));
    QCOMPARE(shown[2].text, std::string(tamberlo::kFinalUrlNotAbsoluteMessage));
    QCOMPARE(shown[3].text, std::string("Final URL 'https://a.com/; https://b.com/' of ad group "
                                        "'G' has \"; \", which Microsoft Advertising reads as "
                                        "the start of another URL"));
  }

  // The ad groups named as split are the export's own, not the ad group
  // field's template, at the limit the export ran with.
  void doneMessageNamesTheAdGroupsSplit() {
    struct Row {
      std::size_t split;
      std::size_t into;
      std::size_t limit;
      std::string tail;
    };
    const Row rows[] = {
        {0, 0, 20'000, ""},
        {1, 2, 20'000, "\n\nAd group 'Hotels Boston' split into 2 at 20,000 keywords"},
        {3, 7, 1'000, "\n\n3 ad groups split into 7 at 1,000 keywords"},
    };
    const std::string paths[] = {"/tmp/k.csv"};
    for (const Row& row : rows) {
      tamberlo::platforms::ExportResult result;
      result.written = 5;
      result.adGroupsSplit = row.split;
      result.adGroupsFromSplits = row.into;
      result.splitAdGroup = "Hotels Boston";
      QCOMPARE(tamberlo::ExportDoneMessage(result, row.limit, paths),
               "5 keywords written to /tmp/k.csv" + row.tail);
    }
  }

 private:
  // Clicks "Export..." and runs `act` on the Export dialog once it is up. If
  // `act` leaves it open (a failed check returns early), it is cancelled so
  // the test goes on.
  void RunExport(const std::function<void(QDialog*)>& act) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
      ran = true;
      QDialog* dialog = nullptr;
      if (!QTest::qWaitFor([&] { return (dialog = OpenExportDialog()) != nullptr; }, 5000)) {
        return;
      }
      act(dialog);
      if (OpenExportDialog() == dialog) dialog->reject();
    });
    m_harness->Click("exportButton");
    QVERIFY2(ran, "the Export dialog did not open");
    QCOMPARE(OpenExportDialog(), nullptr);
  }

  // Near the left edge: a check box takes clicks on its box and label only,
  // and its rectangle runs on past a short label.
  static void Click(QDialog* dialog, const char* name) {
    auto* button = dialog->findChild<QAbstractButton*>(QLatin1String(name));
    QVERIFY2(button != nullptr, name);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
  }

  static void Type(QDialog* dialog, const char* name, const QString& text) {
    auto* edit = dialog->findChild<QLineEdit*>(QLatin1String(name));
    QVERIFY2(edit != nullptr, name);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }

  // As the user does: keys on the closed drop-down.
  static void ChooseFormat(QDialog* dialog, int index) {
    auto* format = dialog->findChild<QComboBox*>(QStringLiteral("formatCombo"));
    QVERIFY(format != nullptr);
    while (format->currentIndex() < index) QTest::keyClick(format, Qt::Key_Down);
    while (format->currentIndex() > index) QTest::keyClick(format, Qt::Key_Up);
    QCOMPARE(format->currentIndex(), index);
  }

  QTemporaryDir m_files;
  std::unique_ptr<FileDialogScript> m_fileDialogs;
};

QTEST_MAIN(DialogExportTest)
#include "dialog_export_test.moc"

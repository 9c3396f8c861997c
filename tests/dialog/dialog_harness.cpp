#include "tests/dialog/dialog_harness.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>

#include "framework/testing/profile_directory.h"

namespace tamberlo::testing {

DialogHarness::DialogHarness() : m_dialog(std::make_unique<CListBuilderDlg>()) {
  QGuiApplication::clipboard()->setText(QString::fromLatin1(kClipboardBefore));
  m_dialog->Create();
}

DialogHarness::~DialogHarness() = default;

std::string DialogHarness::EditorText() const {
  const auto* editor = Find<QPlainTextEdit>("editText");
  if (editor == nullptr) return "<no editor>";
  QString text = editor->document()->toRawText();
  text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
  text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
  return text.toStdString();
}

void DialogHarness::PasteIntoEditor(const QString& text) const {
  auto* editor = Find<QPlainTextEdit>("editText");
  if (editor == nullptr) return;
  editor->setFocus();
  editor->selectAll();
  editor->insertPlainText(text);
}

void DialogHarness::ClickTab(int index) const {
  auto* tabs = Find<QTabWidget>("tabControl");
  if (tabs == nullptr) return;
  QTabBar* bar = tabs->tabBar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

void DialogHarness::Click(const char* name) const {
  if (auto* button = Find<QAbstractButton>(name)) QTest::mouseClick(button, Qt::LeftButton);
}

std::string DialogHarness::ClipboardBytes() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (data == nullptr) return "<no clipboard data>";
  const QByteArray bytes = data->data(QStringLiteral("text/plain"));
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString ProblemsText(const MessageBoxScript& boxes) {
  QStringList lines;
  for (const std::string& problem : boxes.Problems()) lines << QString::fromStdString(problem);
  return lines.join(QLatin1Char('\n'));
}

void DialogTest::init() {
  QVERIFY(m_profiles.isValid());
  framework::testing::UseProfileDirectory(
      m_profiles.filePath(QStringLiteral("profile-%1").arg(++m_run)).toStdString());
  m_harness = std::make_unique<DialogHarness>();
  BeginTest();
}

void DialogTest::cleanup() {
  QStringList problems = EndTest();
  const QString boxes = m_harness != nullptr ? ProblemsText(m_harness->Boxes()) : QString();
  if (!boxes.isEmpty()) problems << boxes;
  m_harness.reset();
  QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

}  // namespace tamberlo::testing

#pragma once

// One running Tamberlo dialog for a test, with scripted message boxes and the
// clipboard set to a known text. Widgets are found by object name.

#include <QMetaType>
#include <QObject>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>

#include "app/list_builder_dlg.h"
#include "framework/testing/message_box_script.h"

namespace tamberlo::testing {

using framework::testing::KindName;
using framework::testing::MessageBoxScript;
using framework::testing::ShownPrompt;

inline constexpr char kClipboardBefore[] = "clipboard before";

class DialogHarness {
 public:
  DialogHarness();
  ~DialogHarness();

  CListBuilderDlg& Dialog() { return *m_dialog; }
  QWidget* Window() const { return m_dialog->Widget(); }
  MessageBoxScript& Boxes() { return m_boxes; }

  template <class Widget>
  Widget* Find(const char* name) const {
    return Window()->findChild<Widget*>(QString::fromLatin1(name));
  }

  // The editor's text as the dialog reads it: line breaks as CR LF.
  std::string EditorText() const;
  // Replaces the editor text as a paste would; "\n" separates lines.
  void PasteIntoEditor(const QString& text) const;
  // Clicks tab `index` with the mouse.
  void ClickTab(int index) const;
  void Click(const char* name) const;

  // The clipboard's plain-text bytes.
  static std::string ClipboardBytes();

 private:
  MessageBoxScript m_boxes;  // first in, last out: it outlives the dialog
  std::unique_ptr<CListBuilderDlg> m_dialog;
};

// Problems of the harness's message boxes, joined for a failure message.
QString ProblemsText(const MessageBoxScript& boxes);

// What every dialog test class shares: each test function starts with
// nothing remembered (a profile folder of its own) and a new dialog in
// m_harness, and fails afterwards if a scripted message box was not used as
// scripted.
class DialogTest : public QObject {
  Q_OBJECT

 protected:
  // A test class's own setup, once the dialog is made.
  virtual void BeginTest() {}
  // A test class's own teardown, before the dialog closes: the problems of
  // its own scripts, for the failure message.
  virtual QStringList EndTest() { return {}; }

  std::unique_ptr<DialogHarness> m_harness;

 private slots:
  void init();
  void cleanup();

 private:
  QTemporaryDir m_profiles;
  int m_run = 0;
};

}  // namespace tamberlo::testing

// Test data columns of std::string, and failures that show both texts.
Q_DECLARE_METATYPE(std::string)

namespace QTest {
template <>
inline char* toString(const std::string& text) {
  return QTest::toString(QString::fromStdString(text));
}
}  // namespace QTest

// Declares `var` as the widget named `name`, failing the test with the name
// when there is none.
#define FIND_WIDGET(var, Type, harness, name) \
  Type* var = (harness).Find<Type>(name);     \
  QVERIFY2(                                   \
      var != nullptr,                         \
      qPrintable(                             \
          QStringLiteral("no %1 named \"%2\"").arg(QLatin1String(#Type), QLatin1String(name))))

#include "framework/win_app.h"

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <map>

#include "framework/clipboard.h"
#include "framework/clipboard_handoff.h"
#include "framework/detail/qt_text.h"
#include "framework/detail/widgets.h"

namespace tamberlo::framework {

namespace {

CWinApp*& TheApp() {
  static CWinApp* app = nullptr;
  return app;
}

}  // namespace

CWinApp::CWinApp(std::string appName, std::string version)
    : m_pszAppName(std::move(appName)), m_strVersion(std::move(version)) {
  TheApp() = this;
}

CWinApp::~CWinApp() {
  if (TheApp() == this) TheApp() = nullptr;
}

bool CWinApp::InitInstance() { return true; }

HICON CWinApp::LoadIcon(int id) const {
  static std::map<int, IconResource> loaded;
  if (QCoreApplication::instance() != nullptr &&
      !QDir(QStringLiteral(":/icons/%1").arg(id)).exists()) {
    return nullptr;
  }
  IconResource& icon = loaded[id];
  icon.id = id;
  return &icon;
}

CWinApp* AfxGetApp() { return TheApp(); }

int RunApplication(int argc, char** argv) {
  CWinApp* app = AfxGetApp();
  if (app == nullptr) return 1;
  // Qt aborts with a core dump when it cannot reach a display.
  if (const std::string problem = detail::PrepareDisplay(); !problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 1;
  }
  QApplication qtApp(argc, argv);
  QCoreApplication::setApplicationName(detail::ToQString(app->m_pszAppName));
  QCoreApplication::setApplicationVersion(detail::ToQString(app->m_strVersion));
  QGuiApplication::setDesktopFileName(QStringLiteral("tamberlo"));
  QApplication::setFont(detail::DialogFont({}, 8));

  if (app->InitInstance()) QApplication::exec();

  // X11 drops our clipboard with our process; the helper keeps it alive.
  if (OwnsClipboardText()) HandOffClipboardText(OwnedClipboardText());
  return 0;
}

}  // namespace tamberlo::framework

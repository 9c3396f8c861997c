#include "framework/win_app.h"

#include <QApplication>
#include <QDir>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "framework/detail/display.h"
#include "framework/detail/qt_text.h"
#include "framework/detail/widgets.h"

namespace tamberlo::framework {

namespace {

CWinApp*& TheApp() {
  static CWinApp* app = nullptr;
  return app;
}

}  // namespace

CWinApp::CWinApp(const char* appName, const char* exeName, std::string_view version)
    : m_pszAppName(appName), m_pszExeName(exeName), m_strVersion(version) {
  TheApp() = this;
}

CWinApp::~CWinApp() {
  if (TheApp() == this) TheApp() = nullptr;
}

std::optional<int> CWinApp::ProcessCommandLine(std::span<const std::string_view> /*args*/) {
  return std::nullopt;
}

bool CWinApp::InitInstance() { return true; }

IconId CWinApp::LoadIcon(int id) const {
  return QDir(QStringLiteral(":/icons/%1").arg(id)).exists() ? IconId{id} : IconId{};
}

CWinApp* AfxGetApp() { return TheApp(); }

int RunApplication(int argc, char** argv) {
  CWinApp* app = AfxGetApp();
  if (app == nullptr) return 1;
  const std::vector<std::string_view> args(argv + std::min(argc, 1), argv + argc);
  if (const std::optional<int> status = app->ProcessCommandLine(args)) return *status;
  // Qt aborts with a core dump when it cannot reach a display.
  if (const std::string problem = detail::PrepareDisplay(); !problem.empty()) {
    std::fprintf(stderr, "%s: cannot open the display: %s\n", app->m_pszExeName, problem.c_str());
    return 1;
  }
  auto startGuard = std::make_optional<detail::PlatformStartGuard>(app->m_pszExeName);
  QApplication qtApp(argc, argv);
  startGuard.reset();
  QCoreApplication::setApplicationName(QString::fromUtf8(app->m_pszAppName));
  QCoreApplication::setApplicationVersion(detail::ToQString(app->m_strVersion));
  QGuiApplication::setDesktopFileName(QString::fromUtf8(app->m_pszExeName));
  QApplication::setFont(detail::DialogFont({}, 8));
  detail::UseDialogStyle();

  if (app->InitInstance()) QApplication::exec();
  return 0;
}

}  // namespace tamberlo::framework

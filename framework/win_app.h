#pragma once

// CWinApp: the one application object. Its name captions every message box;
// RunApplication calls its InitInstance once Qt is up.

#include <string>

#include "framework/types.h"

namespace tamberlo::framework {

class CWnd;

class CWinApp {
 public:
  // Registers itself as the application; construct exactly one, statically.
  explicit CWinApp(std::string appName, std::string version = {});
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  // The start routine. Return false to end the program once it returns, true
  // to run the event loop until the last window closes.
  virtual bool InitInstance();

  // Icon resource `id`, embedded as a set of PNG sizes.
  HICON LoadIcon(int id) const;

  const std::string m_pszAppName;
  const std::string m_strVersion;
  CWnd* m_pMainWnd = nullptr;
};

CWinApp* AfxGetApp();

// The program's main: checks that a display can be reached (one line on
// standard error and status 1 if not), starts Qt, runs InitInstance, and, if
// the clipboard still holds our text, hands it to the clipboard helper before
// Qt shuts down.
int RunApplication(int argc, char** argv);

}  // namespace tamberlo::framework

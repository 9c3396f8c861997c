#pragma once

// CWinApp: the one application object. Its name captions every message box;
// RunApplication calls its InitInstance once Qt is up.

#include <optional>
#include <span>
#include <string_view>

#include "framework/types.h"

namespace tamberlo::framework {

class CWnd;

class CWinApp {
 public:
  // Registers itself as the application; construct exactly one, statically.
  // `appName` captions the message boxes; `exeName` is the program's command
  // name, for its messages and the desktop entry.
  CWinApp(const char* appName, const char* exeName, std::string_view version);
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  // Runs before Qt starts, so it needs no display. `args` are the arguments
  // after the program name. Return an exit status to end the program at once,
  // or nullopt to go on to InitInstance.
  virtual std::optional<int> ProcessCommandLine(std::span<const std::string_view> args);

  // The start routine. Return false to end the program once it returns, true
  // to run the event loop until the last window closes.
  virtual bool InitInstance();

  // Icon resource `id`, embedded as a set of PNG sizes; no icon when the
  // program carries none of that number.
  IconId LoadIcon(int id) const;

  const char* const m_pszAppName;
  const char* const m_pszExeName;
  const std::string_view m_strVersion;
  CWnd* m_pMainWnd = nullptr;
};

CWinApp* AfxGetApp();

// The program's main: lets the application handle its arguments, checks that
// a display can be reached (one line on standard error and status 1 if not),
// starts Qt, runs InitInstance, and, if the clipboard still holds our text,
// hands it to the clipboard helper before Qt shuts down.
int RunApplication(int argc, char** argv);

}  // namespace tamberlo::framework

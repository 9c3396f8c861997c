#include "app/list_builder_app.h"

#include <iostream>

#include "app/command_line.h"
#include "app/list_builder_dlg.h"
#include "tamberlo_version.h"

namespace tamberlo {

CListBuilderApp theApp;

CListBuilderApp::CListBuilderApp() : CWinApp("Tamberlo", "tamberlo", kVersion) {}

std::optional<int> CListBuilderApp::ProcessCommandLine(std::span<const std::string_view> args) {
  return RunCommandLine(args, m_strVersion, std::cout, std::cerr);
}

bool CListBuilderApp::InitInstance() {
  // No 3-D control styling to switch on: the Qt style draws its own.
  CListBuilderDlg dlg;
  m_pMainWnd = &dlg;
  dlg.DoModal();
  m_pMainWnd = nullptr;
  // Whatever ended the dialog, the program ends with it.
  return false;
}

}  // namespace tamberlo

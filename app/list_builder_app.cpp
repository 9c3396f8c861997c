#include "app/list_builder_app.h"

#include <string>

#include "app/list_builder_dlg.h"
#include "tamberlo_version.h"

namespace tamberlo {

CListBuilderApp theApp;

CListBuilderApp::CListBuilderApp() : CWinApp("Tamberlo", std::string(kVersion)) {}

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

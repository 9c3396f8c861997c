#pragma once

// CFileDialog: the desktop's dialog for choosing the name of a file to save.

#include <string>

namespace tamberlo::framework {

class CWnd;

class CFileDialog {
 public:
  // `filter` lists "description|pattern" pairs, each followed by "|", and one
  // more "|" at the end, as Windows has it:
  //   "CSV files (*.csv)|*.csv|All files (*)|*||"
  // `defaultExtension` ("csv", no dot) is added to a name typed without one.
  CFileDialog(std::string defaultExtension, std::string fileName, std::string filter,
              CWnd* parent = nullptr);

  // Shows the dialog over `parent`; IDOK once a name was chosen (the desktop
  // has asked before a name that exists is replaced), else IDCANCEL.
  int DoModal();

  // The chosen file's full path, and the directory that holds it.
  const std::string& GetPathName() const { return m_strPathName; }
  std::string GetFolderPath() const;

  std::string m_strTitle;       // the caption; the desktop's own when empty
  std::string m_strInitialDir;  // where the dialog opens; the desktop's choice when empty

 private:
  std::string m_strDefExt;
  std::string m_strFileName;
  std::string m_strFilter;
  CWnd* m_pParentWnd;
  std::string m_strPathName;
};

}  // namespace tamberlo::framework

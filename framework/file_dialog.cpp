#include "framework/file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>
#include <optional>
#include <utility>

#include "framework/detail/qt_text.h"
#include "framework/detail/scripted_prompts.h"
#include "framework/detail/widgets.h"
#include "framework/dialog.h"
#include "framework/types.h"
#include "framework/wnd.h"

namespace tamberlo::framework {

namespace {

using detail::FileDialogPrompt;

detail::FileDialogAnswers* scriptedAnswers = nullptr;

// "Text files (*.txt)|*.txt|All files (*)|*||" -> {"Text files (*.txt)", "All files (*)"}:
// Qt reads the patterns from the descriptions, so those must carry them.
QStringList QtFilters(std::string_view filter) {
  QStringList filters;
  while (!filter.empty()) {
    const std::size_t bar = filter.find('|');
    if (bar == 0 || bar == std::string_view::npos) break;
    const std::string_view description = filter.substr(0, bar);
    filter.remove_prefix(bar + 1);
    const std::size_t next = filter.find('|');
    const std::string_view pattern = filter.substr(0, next);
    filter.remove_prefix(next == std::string_view::npos ? filter.size() : next + 1);
    QString entry = detail::ToQString(description);
    if (description.find('(') == std::string_view::npos) {
      entry += QStringLiteral(" (") + detail::ToQString(pattern) + QLatin1Char(')');
    }
    filters << entry;
  }
  return filters;
}

std::optional<std::string> ShowOnScreen(const FileDialogPrompt& prompt, CWnd* parentWnd) {
  QWidget* parent = parentWnd != nullptr ? parentWnd->Widget() : nullptr;
  if (parent == nullptr && ActiveDialog() != nullptr) parent = ActiveDialog()->Widget();
  QFileDialog dialog(parent, detail::ToQString(prompt.title));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(QtFilters(prompt.filter));
  dialog.setDefaultSuffix(detail::ToQString(prompt.defaultExtension));
  if (!prompt.directory.empty()) dialog.setDirectory(detail::ToQString(prompt.directory));
  dialog.selectFile(detail::ToQString(prompt.fileName));
  const bool accepted = detail::ExecAsking(dialog) == QDialog::Accepted;
  if (!accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return detail::ToUtf8(dialog.selectedFiles().front());
}

}  // namespace

CFileDialog::CFileDialog(std::string defaultExtension, std::string fileName, std::string filter,
                         CWnd* parent)
    : m_strDefExt(std::move(defaultExtension)),
      m_strFileName(std::move(fileName)),
      m_strFilter(std::move(filter)),
      m_pParentWnd(parent) {}

int CFileDialog::DoModal() {
  const FileDialogPrompt prompt{m_strTitle, m_strInitialDir, m_strFileName, m_strFilter,
                                m_strDefExt};
  std::optional<std::string> chosen = scriptedAnswers != nullptr
                                          ? scriptedAnswers->Choose(prompt)
                                          : ShowOnScreen(prompt, m_pParentWnd);
  if (!chosen || chosen->empty()) return IDCANCEL;
  m_strPathName = std::move(*chosen);
  return IDOK;
}

std::string CFileDialog::GetFolderPath() const {
  return detail::ToUtf8(QFileInfo(detail::ToQString(m_strPathName)).absolutePath());
}

namespace detail {

void UseFileDialogAnswers(FileDialogAnswers* answers) { scriptedAnswers = answers; }

}  // namespace detail

}  // namespace tamberlo::framework

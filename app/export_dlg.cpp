#include "app/export_dlg.h"

#include <algorithm>
#include <exception>
#include <new>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/export_messages.h"
#include "app/list_summary.h"
#include "app/message_box_sink.h"
#include "engine/messages.h"
#include "framework/file_dialog.h"
#include "framework/message_box.h"
#include "framework/profile.h"
#include "framework/wait_cursor.h"
#include "os/memory_budget.h"
#include "os/output_file.h"
#include "platforms/export.h"
#include "resources/export_dialog.h"

namespace tamberlo {

using namespace framework;

namespace {

// Only the last format, names and folder are remembered.
constexpr std::string_view kSection = "Export";
constexpr std::string_view kFormatEntry = "Format";
constexpr std::string_view kCampaignEntry = "Campaign";
constexpr std::string_view kAdGroupEntry = "AdGroup";
constexpr std::string_view kFolderEntry = "Folder";

// The drop-down's items are the formats' titles, in the table's order.
constexpr bool DropDownMatchesFormats() {
  if (kExportFormatItems.size() != platforms::kExportFormats.size()) return false;
  for (std::size_t i = 0; i < kExportFormatItems.size(); ++i) {
    if (kExportFormatItems[i] != platforms::kExportFormats[i].title) return false;
  }
  return true;
}
static_assert(DropDownMatchesFormats(), "the Format drop-down lists platforms::kExportFormats");

platforms::ExportFormat FormatOf(int index) {
  return static_cast<platforms::ExportFormat>(
      std::clamp(index, 0, static_cast<int>(platforms::kExportFormats.size()) - 1));
}

// An unknown or old setting is the first format, the keyword list.
int FormatIndexNamed(std::string_view name) {
  return static_cast<int>(platforms::FormatNamed(name).value_or(platforms::ExportFormat{}));
}

platforms::ExportOptions MakeExportOptions(platforms::ExportFormat format, std::string campaign,
                                           std::string adGroup, bool removeRejected,
                                           bool removeDuplicates, bool negative) {
  platforms::ExportOptions options;
  options.format = format;
  options.campaign = std::move(campaign);
  options.adGroup = std::move(adGroup);
  // The keyword list is checked against Google Ads, the larger platform.
  if (removeRejected) {
    options.check = platforms::PlatformOf(format).value_or(platforms::Platform::GoogleAds);
  }
  options.removeDuplicates = removeDuplicates;
  options.negative = negative;
  return options;
}

}  // namespace

CExportDlg::CExportDlg(ListRequest request, CWnd* pParent)
    : CDialog(ExportDialogTemplate(), pParent), m_request(std::move(request)) {}

std::span<const MessageMapEntry> CExportDlg::GetMessageMap() const {
  static const std::array<MessageMapEntry, 3> kMessageMap = {
      OnCommand(IDC_EXPORT_FORMAT, CBN_SELCHANGE, &CExportDlg::OnSelchangeFormat),
      OnCommand(IDC_EXPORT_SAVE, BN_CLICKED, &CExportDlg::OnSave),
      OnCommand(IDC_EXPORT_CANCEL, BN_CLICKED, &CExportDlg::OnCancelButton),
  };
  return kMessageMap;
}

void CExportDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_EXPORT_CAMPAIGN, m_editCampaign);
  DDX_Control(pDX, IDC_EXPORT_AD_GROUP, m_editAdGroup);
  DDX_CBIndex(pDX, IDC_EXPORT_FORMAT, m_nFormat);
  DDX_Text(pDX, IDC_EXPORT_CAMPAIGN, m_strCampaign);
  DDX_Text(pDX, IDC_EXPORT_AD_GROUP, m_strAdGroup);
  DDX_Check(pDX, IDC_EXPORT_REMOVE_REJECTED, m_bRemoveRejected);
  DDX_Check(pDX, IDC_EXPORT_REMOVE_DUPLICATES, m_bRemoveDuplicates);
  DDX_Check(pDX, IDC_EXPORT_NEGATIVE, m_bNegative);
}

bool CExportDlg::OnInitDialog() {
  LoadSettings();
  CDialog::OnInitDialog();
  EnableNameFields();
  return true;  // focus on the format
}

void CExportDlg::LoadSettings() {
  m_nFormat = FormatIndexNamed(GetProfileString(kSection, kFormatEntry));
  m_strCampaign = GetProfileString(kSection, kCampaignEntry);
  m_strAdGroup = GetProfileString(kSection, kAdGroupEntry);
  m_strFolder = GetProfileString(kSection, kFolderEntry);
}

void CExportDlg::StoreSettings() const {
  // Losing these costs the user a few keystrokes next time: not worth a message.
  WriteProfileString(kSection, kFormatEntry, platforms::FormatEntry(FormatOf(m_nFormat)).name);
  WriteProfileString(kSection, kCampaignEntry, m_strCampaign);
  WriteProfileString(kSection, kAdGroupEntry, m_strAdGroup);
  WriteProfileString(kSection, kFolderEntry, m_strFolder);
}

void CExportDlg::EnableNameFields() {
  const bool editorFile = platforms::PlatformOf(FormatOf(m_nFormat)).has_value();
  m_editCampaign.EnableWindow(editorFile);
  m_editAdGroup.EnableWindow(editorFile);
}

void CExportDlg::OnSelchangeFormat() {
  if (!UpdateData(true)) return;
  EnableNameFields();
}

bool CExportDlg::NamesComplete() const {
  return !platforms::PlatformOf(FormatOf(m_nFormat)) ||
         (!m_strCampaign.empty() && !m_strAdGroup.empty());
}

std::optional<platforms::NameProblem> CExportDlg::NameProblem() const {
  const auto platform = platforms::PlatformOf(FormatOf(m_nFormat));
  if (!platform) return std::nullopt;
  if (auto problem =
          platforms::CheckName(platforms::NameKind::Campaign, m_strCampaign, *platform)) {
    return problem;
  }
  return platforms::CheckName(platforms::NameKind::AdGroup, m_strAdGroup, *platform);
}

void CExportDlg::OnOK() { OnSave(); }

void CExportDlg::OnCancelButton() { OnCancel(); }

// Out of memory on the way (a huge list made into a file) ends the command
// with the engine's own message, and the dialog stays for another try.
void CExportDlg::OnSave() {
  try {
    Save();
  } catch (const std::bad_alloc&) {
    try {
      AfxMessageBox(kNotEnoughMemoryMessage, MB_ICONHAND);
    } catch (const std::exception&) {
      // Not even the message fits; the dialog and the user's texts stay.
    }
  }
}

void CExportDlg::Save() {
  if (!UpdateData(true)) return;
  if (!NamesComplete()) {
    AfxMessageBox(kExportNamesMissingMessage, MB_ICONHAND);
    (m_strCampaign.empty() ? m_editCampaign : m_editAdGroup).SetFocus();
    return;
  }
  if (const auto problem = NameProblem()) {
    AfxMessageBox(NameNotAcceptedMessage(*problem, *platforms::PlatformOf(FormatOf(m_nFormat))),
                  MB_ICONHAND);
    (problem->kind == platforms::NameKind::Campaign ? m_editCampaign : m_editAdGroup).SetFocus();
    return;
  }
  const platforms::ExportFormatEntry& file = platforms::FormatEntry(FormatOf(m_nFormat));
  CFileDialog dialog(std::string(file.extension), "keywords." + std::string(file.extension),
                     std::string(file.fileFilter), this);
  dialog.m_strInitialDir = m_strFolder;
  if (dialog.DoModal() != IDOK) return;
  m_strFolder = dialog.GetFolderPath();
  StoreSettings();
  switch (BuildAndWrite(dialog.GetPathName())) {
    case SaveOutcome::Written:
      EndDialog(IDOK);
      return;
    case SaveOutcome::BuildStopped:
      // Its messages are shown; the user goes back to the tabs to fix them.
      EndDialog(IDCANCEL);
      return;
    case SaveOutcome::NotWritten:
      return;  // open for another name
  }
}

CExportDlg::SaveOutcome CExportDlg::BuildAndWrite(const std::string& path) {
  const CWaitCursor wait;
  MessageBoxSink sink;
  // The list and the file's bytes are held at once.
  m_request.memoryBudget = os::MemoryBudget(2);
  BuildOutcome outcome = BuildList(m_request, sink);
  if (!outcome.created) return SaveOutcome::BuildStopped;

  platforms::ExportOptions options =
      MakeExportOptions(FormatOf(m_nFormat), m_strCampaign, m_strAdGroup, m_bRemoveRejected,
                        m_bRemoveDuplicates, m_bNegative);
  // Asked now, with the built list counted as in use.
  options.memoryBudget = os::MemoryBudget();
  platforms::ExportResult result;
  std::string bytes;
  // A keyword list that nothing changes is the list exactly as Create List
  // would put it on the clipboard.
  if (platforms::ChangesTheList(options)) {
    result = platforms::ExportList(outcome.listText, options, bytes);
    std::string().swap(outcome.listText);
  } else {
    result.written = CountKeywords(outcome.listText);
    bytes = std::move(outcome.listText);
  }
  if (result.nameProblem) {
    AfxMessageBox(
        NameNotAcceptedMessage(*result.nameProblem, *platforms::PlatformOf(options.format)),
        MB_ICONHAND);
    return SaveOutcome::NotWritten;
  }
  // A bulk file over the platform's limits is saved as numbered files.
  std::vector<std::string> paths;
  for (std::size_t file = 0; file <= result.fileStarts.size(); ++file) {
    paths.push_back(platforms::NumberedFileName(path, file + 1));
    if (const std::string reason =
            os::WriteFile(paths.back(), platforms::FileBytes(bytes, result, file));
        !reason.empty()) {
      AfxMessageBox(UnableToWriteMessage(paths.back(), reason), MB_ICONHAND);
      return SaveOutcome::NotWritten;
    }
  }
  AfxMessageBox(ExportDoneMessage(result, options.adGroup, paths), MB_ICONINFORMATION);
  return SaveOutcome::Written;
}

}  // namespace tamberlo

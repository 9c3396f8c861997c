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
#include "platforms/numbered_files_sink.h"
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
constexpr std::string_view kGroupingEntry = "Grouping";
constexpr std::string_view kMaxCpcEntry = "MaxCpc";
constexpr std::string_view kFinalUrlEntry = "FinalUrl";
constexpr std::string_view kPausedEntry = "Paused";
constexpr std::string_view kLabelsEntry = "Labels";

// The "Ad groups" drop-down, in kAdGroupingItems order: the grouping and how
// it is remembered.
struct GroupingChoice {
  std::string_view settingName;
  platforms::AdGroupGrouping grouping;
};
constexpr std::array<GroupingChoice, kAdGroupingItems.size()> kGroupings = {{
    {"none", {}},
    {"keyword", {.byKeyword = true}},
    {"word", {.byWord = true}},
    {"match", {.byMatch = true}},
    {"word,match", {.byWord = true, .byMatch = true}},
}};

const GroupingChoice& GroupingOf(int index) {
  return kGroupings[static_cast<std::size_t>(
      std::clamp(index, 0, static_cast<int>(kGroupings.size()) - 1))];
}

int GroupingIndexNamed(std::string_view name) {
  for (std::size_t i = 0; i < kGroupings.size(); ++i) {
    if (kGroupings[i].settingName == name) return static_cast<int>(i);
  }
  return 0;
}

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

// The grouping, the labels and a final URL naming a seed or word read the
// lines' origins.
bool NeedsOrigins(const platforms::ExportOptions& options) {
  return options.groupBy.Any() || options.labels ||
         options.finalUrl.find("{keyword}") != std::string::npos ||
         options.finalUrl.find("{word}") != std::string::npos;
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
  DDX_Control(pDX, IDC_EXPORT_GROUPING, m_comboGrouping);
  DDX_Control(pDX, IDC_EXPORT_MAX_CPC, m_editMaxCpc);
  DDX_Control(pDX, IDC_EXPORT_FINAL_URL, m_editFinalUrl);
  DDX_Control(pDX, IDC_EXPORT_NEGATIVES, m_editNegatives);
  DDX_Control(pDX, IDC_EXPORT_PAUSED, m_checkPaused);
  DDX_Control(pDX, IDC_EXPORT_LABELS, m_checkLabels);
  DDX_CBIndex(pDX, IDC_EXPORT_GROUPING, m_nGrouping);
  DDX_Text(pDX, IDC_EXPORT_MAX_CPC, m_strMaxCpc);
  DDX_Text(pDX, IDC_EXPORT_FINAL_URL, m_strFinalUrl);
  DDX_Text(pDX, IDC_EXPORT_NEGATIVES, m_strNegatives);
  DDX_Check(pDX, IDC_EXPORT_PAUSED, m_bPaused);
  DDX_Check(pDX, IDC_EXPORT_LABELS, m_bLabels);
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
  m_nGrouping = GroupingIndexNamed(GetProfileString(kSection, kGroupingEntry));
  m_strMaxCpc = GetProfileString(kSection, kMaxCpcEntry);
  m_strFinalUrl = GetProfileString(kSection, kFinalUrlEntry);
  // Paused unless the user said otherwise: nothing goes live by accident.
  m_bPaused = GetProfileString(kSection, kPausedEntry) != "no";
  m_bLabels = GetProfileString(kSection, kLabelsEntry) == "yes";
}

void CExportDlg::StoreSettings() const {
  // Losing these costs the user a few keystrokes next time: not worth a message.
  WriteProfileString(kSection, kFormatEntry, platforms::FormatEntry(FormatOf(m_nFormat)).name);
  WriteProfileString(kSection, kCampaignEntry, m_strCampaign);
  WriteProfileString(kSection, kAdGroupEntry, m_strAdGroup);
  WriteProfileString(kSection, kFolderEntry, m_strFolder);
  // The campaign negatives are not kept: they belong to one campaign.
  WriteProfileString(kSection, kGroupingEntry, GroupingOf(m_nGrouping).settingName);
  WriteProfileString(kSection, kMaxCpcEntry, m_strMaxCpc);
  WriteProfileString(kSection, kFinalUrlEntry, m_strFinalUrl);
  WriteProfileString(kSection, kPausedEntry, m_bPaused ? "yes" : "no");
  WriteProfileString(kSection, kLabelsEntry, m_bLabels ? "yes" : "no");
}

void CExportDlg::EnableNameFields() {
  const bool editorFile = platforms::PlatformOf(FormatOf(m_nFormat)).has_value();
  m_editCampaign.EnableWindow(editorFile);
  m_editAdGroup.EnableWindow(editorFile);
  for (CWnd* field :
       {&m_comboGrouping, &m_editMaxCpc, &m_editFinalUrl, &m_editNegatives, &m_checkPaused}) {
    field->EnableWindow(editorFile);
  }
  m_checkLabels.EnableWindow(platforms::PlatformOf(FormatOf(m_nFormat)).has_value());
}

void CExportDlg::OnSelchangeFormat() {
  if (!UpdateData(true)) return;
  EnableNameFields();
}

bool CExportDlg::NamesComplete() const {
  return !platforms::PlatformOf(FormatOf(m_nFormat)) ||
         (!m_strCampaign.empty() && !m_strAdGroup.empty());
}

std::string CExportDlg::CampaignFieldsProblem() const {
  if (!platforms::PlatformOf(FormatOf(m_nFormat))) return {};
  if (const auto problem =
          platforms::CheckAdGroupTemplate(m_strAdGroup, GroupingOf(m_nGrouping).grouping)) {
    return AdGroupTemplateMessage(*problem);
  }
  if (!m_strMaxCpc.empty() && !platforms::ParseMaxCpc(m_strMaxCpc)) {
    return std::string(kMaxCpcNotAnAmountMessage);
  }
  if (m_strFinalUrl.empty()) return {};
  // Refused however it is filled: said before the list is built, what
  // Microsoft Advertising refuses of its own accord ("; ", braces) first.
  const platforms::Platform platform = *platforms::PlatformOf(FormatOf(m_nFormat));
  const auto problem =
      platforms::CheckFinalUrl(platforms::ShortestFinalUrl(m_strFinalUrl), m_strAdGroup, platform);
  if (problem && problem->fault != platforms::FinalUrlFault::TooLong) {
    return FinalUrlNotAcceptedMessage(*problem, platform);
  }
  if (!platforms::IsFinalUrlTemplate(m_strFinalUrl))
    return std::string(kFinalUrlNotAbsoluteMessage);
  if (problem) return FinalUrlNotAcceptedMessage(*problem, platform);
  return {};
}

std::optional<platforms::NameProblem> CExportDlg::NameProblem() const {
  const auto platform = platforms::PlatformOf(FormatOf(m_nFormat));
  if (!platform) return std::nullopt;
  // A template's names are filled and checked once the list is built.
  if (GroupingOf(m_nGrouping).grouping.Any()) {
    return platforms::CheckName(platforms::NameKind::Campaign, m_strCampaign, *platform);
  }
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
  if (const std::string problem = CampaignFieldsProblem(); !problem.empty()) {
    AfxMessageBox(problem, MB_ICONHAND);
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

void CExportDlg::AddCampaignFields(platforms::ExportOptions& options) const {
  if (!platforms::PlatformOf(options.format)) return;
  options.groupBy = GroupingOf(m_nGrouping).grouping;
  if (!m_strMaxCpc.empty())
    options.maxCpc = platforms::ParseMaxCpc(m_strMaxCpc).value_or(platforms::MaxCpc{});
  options.finalUrl = m_strFinalUrl;
  options.campaignNegatives = m_strNegatives;
  options.status = m_bPaused ? platforms::CreatedStatus::Paused : platforms::CreatedStatus::Enabled;
  options.labels = m_bLabels;
}

CExportDlg::SaveOutcome CExportDlg::BuildAndWrite(const std::string& path) {
  const CWaitCursor wait;
  MessageBoxSink sink;
  // The list and the file's bytes are held at once.
  m_request.memoryBudget = os::MemoryBudget(2);
  platforms::ExportOptions options =
      MakeExportOptions(FormatOf(m_nFormat), m_strCampaign, m_strAdGroup, m_bRemoveRejected,
                        m_bRemoveDuplicates, m_bNegative);
  AddCampaignFields(options);
  m_request.withOrigins = NeedsOrigins(options);
  BuildOutcome outcome = BuildList(m_request, sink);
  if (!outcome.created) return SaveOutcome::BuildStopped;
  options.origins = {&outcome.origins, outcome.seeds, outcome.affixWords};
  // Asked now, with the built list counted as in use.
  options.memoryBudget = os::MemoryBudget();
  // A keyword list that nothing changes is the list exactly as Create List
  // would put it on the clipboard, written whole; anything else is written
  // as it is made, into the file and, for a bulk file over the platform's
  // limits, its numbered files, so the output is never held whole.
  if (!platforms::ChangesTheList(options)) {
    platforms::ExportResult result;
    result.written = CountKeywords(outcome.listText);
    if (const std::string reason = os::WriteFile(path, outcome.listText); !reason.empty()) {
      AfxMessageBox(UnableToWriteMessage(path, reason), MB_ICONHAND);
      return SaveOutcome::NotWritten;
    }
    AfxMessageBox(ExportDoneMessage(result, options.limits.keywordsPerAdGroup,
                                    std::vector<std::string>{path}),
                  MB_ICONINFORMATION);
    return SaveOutcome::Written;
  }
  platforms::NumberedFilesSink<os::OutputFile> files(path);
  const platforms::ExportResult result = platforms::ExportList(outcome.listText, options, files);
  if (result.nameProblem) {
    AfxMessageBox(
        NameNotAcceptedMessage(*result.nameProblem, *platforms::PlatformOf(options.format)),
        MB_ICONHAND);
    return SaveOutcome::NotWritten;
  }
  if (result.labelsOverOneFile) {
    AfxMessageBox(Capitalized(std::string(platforms::kLabelsOverOneFileText)), MB_ICONHAND);
    return SaveOutcome::NotWritten;
  }
  if (result.finalUrlProblem) {
    AfxMessageBox(
        FinalUrlNotAcceptedMessage(*result.finalUrlProblem, *platforms::PlatformOf(options.format)),
        MB_ICONHAND);
    return SaveOutcome::NotWritten;
  }
  if (result.negativesProblem) {
    AfxMessageBox(
        Capitalized(platforms::NegativesProblemText(*result.negativesProblem, options.campaign,
                                                    *platforms::PlatformOf(options.format))),
        MB_ICONHAND);
    return SaveOutcome::NotWritten;
  }
  std::vector<os::OutputFile*> inOrder;
  for (std::size_t file = 0; file < files.files().size(); ++file) {
    os::OutputFile& output = *files.files()[file];
    if (!output.ok() || !output.Finish()) {
      AfxMessageBox(UnableToWriteMessage(files.names()[file], output.failure()), MB_ICONHAND);
      return SaveOutcome::NotWritten;
    }
    inOrder.push_back(&output);
  }
  if (const os::OutputFile* failed = os::CommitInOrder(inOrder); failed != nullptr) {
    const auto at = static_cast<std::size_t>(std::find(inOrder.begin(), inOrder.end(), failed) -
                                             inOrder.begin());
    AfxMessageBox(UnableToWriteMessage(files.names()[at], failed->failure()), MB_ICONHAND);
    return SaveOutcome::NotWritten;
  }
  const std::vector<std::string>& paths = files.names();
  AfxMessageBox(ExportDoneMessage(result, options.limits.keywordsPerAdGroup, paths),
                MB_ICONINFORMATION);
  return SaveOutcome::Written;
}

}  // namespace tamberlo

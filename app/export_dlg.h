#pragma once

// The Export dialog: builds the list as Create List does and saves it as a
// file for an ad platform, leaving the clipboard alone.

#include <array>
#include <optional>
#include <span>
#include <string>

#include "engine/list_builder.h"
#include "framework/dialog.h"
#include "framework/wnd.h"
#include "platforms/campaign_limits.h"
#include "platforms/export.h"

namespace tamberlo {

class CExportDlg : public framework::CDialog {
 public:
  // `request` is the list to build, made as Create List makes it.
  explicit CExportDlg(ListRequest request, framework::CWnd* pParent = nullptr);

 protected:
  void DoDataExchange(framework::CDataExchange* pDX) override;
  bool OnInitDialog() override;
  // Enter saves, as the default button says.
  void OnOK() override;
  std::span<const framework::MessageMapEntry> GetMessageMap() const override;

  void OnSelchangeFormat();
  void OnSave();
  void OnCancelButton();

 private:
  void Save();
  void EnableNameFields();
  bool NamesComplete() const;
  // A name the chosen platform would refuse, if any.
  std::optional<platforms::NameProblem> NameProblem() const;
  // Why the grouping, template, Max CPC or Final URL cannot be used, or "".
  std::string CampaignFieldsProblem() const;
  void AddCampaignFields(platforms::ExportOptions& options) const;
  void LoadSettings();
  void StoreSettings() const;
  enum class SaveOutcome { Written, BuildStopped, NotWritten };
  SaveOutcome BuildAndWrite(const std::string& path);

  ListRequest m_request;
  int m_nFormat = 0;  // platforms::ExportFormat
  std::string m_strCampaign;
  std::string m_strAdGroup;
  bool m_bRemoveRejected = false;
  bool m_bRemoveDuplicates = false;
  bool m_bNegative = false;
  std::string m_strFolder;  // where the last file went
  framework::CWnd m_editCampaign;
  framework::CWnd m_editAdGroup;
  int m_nGrouping = 0;  // kAdGroupingItems
  std::string m_strMaxCpc;
  std::string m_strFinalUrl;
  std::string m_strNegatives;  // not remembered
  bool m_bPaused = true;
  bool m_bLabels = false;
  framework::CWnd m_comboGrouping;
  framework::CWnd m_editMaxCpc;
  framework::CWnd m_editFinalUrl;
  framework::CWnd m_editNegatives;
  framework::CWnd m_checkPaused;
  framework::CWnd m_checkLabels;
};

}  // namespace tamberlo

#pragma once

// The Tamberlo main dialog: one editor for three tabs, the options, and the
// Create List, USA States and USA Cities commands.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/affix_mode.h"
#include "engine/list_builder.h"
#include "framework/brush.h"
#include "framework/controls.h"
#include "framework/dialog.h"

namespace tamberlo {

class CListBuilderDlg : public framework::CDialog {
 public:
  explicit CListBuilderDlg(framework::CWnd* pParent = nullptr);

 protected:
  void DoDataExchange(framework::CDataExchange* pDX) override;
  bool OnInitDialog() override;
  void OnCancel() override;
  std::optional<framework::CtlColors> OnCtlColor(int controlId,
                                                 framework::CtlColor nCtlColor) override;
  std::span<const framework::MessageMapEntry> GetMessageMap() const override;

  void OnSelchangeTab();
  void OnCreateList();
  void OnExport();
  void OnUsaStates();
  void OnUsaCities();
  void OnPlaces();
  void OnSelchangeKeyboard();

 private:
  // Stores the editor text in the current tab's slot and makes the request
  // of the three slots and the options, the same for Create List and Export.
  ListRequest MakeListRequest();
  // Stores the editor text in the current tab's slot and loads tab `tab`'s.
  void SwitchSlot(int tab);
  // The body of OnCreateList; throws std::bad_alloc when memory runs out
  // outside the engine.
  void CreateList();
  void ShowNotEnoughMemory() noexcept;
  // The success message; the first time a list will leave the clipboard
  // with us, it also says so.
  std::string ListCreatedMessage();
  void AddPlaces(std::string_view placeText, std::string_view question);

  std::string m_strEditText;
  std::array<std::string, 3> m_strTabText;
  int m_nCurTab = 0;
  bool m_bBracketed = false;
  bool m_bQuoted = false;
  int m_nAffixMode = PrefixAndAppend;
  bool m_bCommonTypos = false;
  bool m_bAllTypos = false;
  bool m_bMissingSpace = false;
  bool m_bInsertedKey = false;
  bool m_bWrongVowel = false;
  int m_nKeyboard = 0;  // KeyboardLayout, remembered between runs
  framework::CTabCtrl m_tabCtrl;
  framework::CWnd m_staticStatus;  // the line under the controls
  bool m_bToldListLeavesWithUs = false;
  framework::IconId m_hIcon;
  framework::CBrush m_brushWhite;
};

}  // namespace tamberlo

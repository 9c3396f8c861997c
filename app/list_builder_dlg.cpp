#include "app/list_builder_dlg.h"

#include <algorithm>
#include <array>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/export_dlg.h"
#include "app/list_summary.h"
#include "app/message_box_sink.h"
#include "app/messages.h"
#include "app/place_lists.h"
#include "app/places_dlg.h"
#include "engine/keyboard_layouts.h"
#include "engine/list_builder.h"
#include "engine/messages.h"
#include "engine/text.h"
#include "framework/clipboard.h"
#include "framework/message_box.h"
#include "framework/profile.h"
#include "framework/wait_cursor.h"
#include "framework/win_app.h"
#include "os/file_descriptor.h"
#include "os/list_pages.h"
#include "os/memory_budget.h"
#include "os/program_path.h"
#include "resources/control_ids.h"
#include "resources/list_builder_dialog.h"

namespace tamberlo {

using namespace framework;

namespace {

constexpr int kTabCount = 3;

// Only the keyboard is remembered, by the name tamberlo-cli --keyboard takes.
constexpr std::string_view kTyposSection = "Typos";
constexpr std::string_view kKeyboardEntry = "Keyboard";

// The drop-down lists the layouts in KeyboardLayout order.
int KeyboardIndexNamed(std::string_view name) {
  return static_cast<int>(KeyboardLayoutNamed(name).value_or(KeyboardLayout::UsQwerty));
}

// Puts `placeText` into `currentText`. A non-empty text (even only spaces)
// brings up `question`: Yes replaces it, No keeps it, Cancel gives nullopt.
// What is kept is trimmed and, if anything is left, ends in CR LF before the
// places follow.
//   "cheap\r\n\r\n", answer No  ->  "cheap\r\n" + placeText
//   "   ", answer No            ->  placeText
std::optional<std::string> AddPlaceList(std::string currentText, std::string_view placeText,
                                        std::string_view question) {
  if (!currentText.empty()) {
    const int answer = AfxMessageBox(question, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return std::nullopt;
    if (answer == IDYES) currentText.clear();
  }
  std::string text(Trim(currentText));
  if (!text.empty()) text += "\r\n";
  text += placeText;
  return text;
}

// This process's limits as they will be once `bytes` held now are freed.
os::MemoryLimits LimitsOnceFreed(std::size_t bytes) {
  os::MemoryLimits limits = os::ReadMemoryLimits();
  if (limits.addressSpace) *limits.addressSpace += bytes;
  if (limits.shared) *limits.shared += bytes;
  return limits;
}

}  // namespace

CListBuilderDlg::CListBuilderDlg(CWnd* pParent)
    : CDialog(ListBuilderDialogTemplate(), pParent),
      m_hIcon(AfxGetApp() != nullptr ? AfxGetApp()->LoadIcon(IDR_MAINFRAME) : IconId{}) {}

std::span<const MessageMapEntry> CListBuilderDlg::GetMessageMap() const {
  static const std::array<MessageMapEntry, 7> kMessageMap = {
      OnNotify(IDC_TAB, TCN_SELCHANGE, &CListBuilderDlg::OnSelchangeTab),
      OnCommand(IDC_CREATE_LIST, BN_CLICKED, &CListBuilderDlg::OnCreateList),
      OnCommand(IDC_EXPORT, BN_CLICKED, &CListBuilderDlg::OnExport),
      OnCommand(IDC_USA_STATES, BN_CLICKED, &CListBuilderDlg::OnUsaStates),
      OnCommand(IDC_USA_CITIES, BN_CLICKED, &CListBuilderDlg::OnUsaCities),
      OnCommand(IDC_PLACES, BN_CLICKED, &CListBuilderDlg::OnPlaces),
      OnCommand(IDC_KEYBOARD, CBN_SELCHANGE, &CListBuilderDlg::OnSelchangeKeyboard),
  };
  return kMessageMap;
}

void CListBuilderDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TAB, m_tabCtrl);
  DDX_Text(pDX, IDC_EDIT, m_strEditText);
  DDX_Check(pDX, IDC_BRACKETED, m_bBracketed);
  DDX_Check(pDX, IDC_QUOTED, m_bQuoted);
  DDX_CBIndex(pDX, IDC_AFFIX_MODE, m_nAffixMode);
  DDX_Check(pDX, IDC_COMMON_TYPOS, m_bCommonTypos);
  DDX_Check(pDX, IDC_ALL_TYPOS, m_bAllTypos);
  DDX_Check(pDX, IDC_MISSING_SPACE, m_bMissingSpace);
  DDX_Check(pDX, IDC_INSERTED_KEY, m_bInsertedKey);
  DDX_Check(pDX, IDC_WRONG_VOWEL, m_bWrongVowel);
  DDX_CBIndex(pDX, IDC_KEYBOARD, m_nKeyboard);
  DDX_Control(pDX, IDC_STATUS, m_staticStatus);
}

bool CListBuilderDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetIcon(m_hIcon, true);
  SetIcon(m_hIcon, false);
  m_brushWhite.CreateSolidBrush(kWhite);
  m_tabCtrl.InsertItem(0, "Original keywords");
  m_tabCtrl.InsertItem(1, "Prefix/Append");
  m_tabCtrl.InsertItem(2, "Substitute");
  m_nCurTab = 0;
  m_nKeyboard = KeyboardIndexNamed(GetProfileString(kTyposSection, kKeyboardEntry));
  UpdateData(false);
  return true;  // focus on the first tab stop, "Create List"
}

void CListBuilderDlg::OnCancel() { CDialog::OnCancel(); }

std::optional<CtlColors> CListBuilderDlg::OnCtlColor(int /*controlId*/, CtlColor /*nCtlColor*/) {
  if (!m_brushWhite.IsCreated()) return std::nullopt;
  // Black on the white, whatever the desktop's theme would put there.
  return CtlColors{m_brushWhite.GetColor(), kBlack};
}

void CListBuilderDlg::SwitchSlot(int tab) {
  m_strTabText[static_cast<std::size_t>(m_nCurTab)] = m_strEditText;
  m_nCurTab = tab;
  m_strEditText = m_strTabText[static_cast<std::size_t>(m_nCurTab)];
}

void CListBuilderDlg::OnSelchangeTab() {
  if (!UpdateData(true)) return;
  const int selected = m_tabCtrl.GetCurSel();
  if (selected >= 0 && selected < kTabCount) {
    SwitchSlot(selected);
    UpdateData(false);
  }
}

ListRequest CListBuilderDlg::MakeListRequest() {
  m_strTabText[static_cast<std::size_t>(m_nCurTab)] = m_strEditText;

  ListRequest request;
  request.keywordsText = m_strTabText[0];
  request.affixText = m_strTabText[1];
  request.substitutionsText = m_strTabText[2];
  request.affixMode = static_cast<AffixMode>(m_nAffixMode);
  request.quoted = m_bQuoted;
  request.bracketed = m_bBracketed;
  request.commonTypos = m_bCommonTypos;
  request.allTypos = m_bAllTypos;
  request.typoKinds.missingSpace = m_bMissingSpace;
  request.typoKinds.insertedKey = m_bInsertedKey;
  request.typoKinds.wrongVowel = m_bWrongVowel;
  request.keyboard = kKeyboardLayouts[static_cast<std::size_t>(
      std::clamp(m_nKeyboard, 0, static_cast<int>(kKeyboardLayouts.size()) - 1))];
  request.programDirectory = os::GetFileDirectory(os::ExecutablePath());
  return request;
}

void CListBuilderDlg::OnCreateList() {
  // Out of memory anywhere on the way (the clipboard, a message) ends the
  // command with the engine's own message; nothing may leave the handler.
  try {
    if (!UpdateData(true)) return;
    const CWaitCursor wait;
    try {
      CreateList();
    } catch (const std::bad_alloc&) {
      ShowNotEnoughMemory();
    }
  } catch (const std::bad_alloc&) {
    ShowNotEnoughMemory();
  }
}

void CListBuilderDlg::CreateList() {
  // A copy another program makes from now on is newer than this list and stays.
  const ClipboardMoment askedAt = ClipboardMomentNow();
  ListRequest request = MakeListRequest();
  // The list is written into pages of its own, a memfd, which are sealed and
  // handed to the clipboard helper; it serves those very pages, and we keep
  // none of it. The previous list goes before the next is made (its helper
  // ended; on X11 with any reader part-way through it, who never sees the
  // end of the transfer and so takes nothing rather than a part; on Wayland,
  // where a reader would take a part for the whole, after that reader has
  // all of it, the budget counting it as held meanwhile), so that only one
  // is ever held; a build stopped by its inputs leaves it on the clipboard.
  // The same budget holds what the build keeps beside the list (the data
  // file), which the engine checks itself.
  request.memoryBudget = os::MemoryBudget(LimitsOnceFreed(ClipboardListBytes()), 1, 1);
  os::ListPages pages(os::ListPages::Backing::kMemfd, request.memoryBudget);
  ListStorageOf storage(pages);
  request.storage = &storage;
  request.beforeListIsMade = [] { TakeListOffClipboard(); };

  // The status line speaks of what the clipboard holds from us, or of nothing.
  m_staticStatus.SetWindowText({});
  MessageBoxSink sink;
  const BuildOutcome outcome = BuildList(request, sink);
  if (!outcome.created) return;

  std::string summary = ListSummary(outcome.keywordCount, outcome.listBytes);
  const os::FileDescriptor sealed = pages.Seal();
  if (sealed.get() < 0) throw std::bad_alloc();
  // Never claim a copy that did not happen.
  if (PutListOnClipboard(sealed.get(), askedAt)) {
    m_staticStatus.SetWindowText(std::move(summary));
    AfxMessageBox(ListCreatedMessage(), MB_ICONINFORMATION);
  } else {
    AfxMessageBox(kUnableToCopyMessage, MB_ICONHAND);
  }
}

std::string CListBuilderDlg::ListCreatedMessage() {
  std::string message(kListCreatedMessage);
  if (ClipboardListLeavesWithUs() && !m_bToldListLeavesWithUs) {
    m_bToldListLeavesWithUs = true;
    message.append("\n\n").append(kListLeavesWithUsNote);
  }
  return message;
}

void CListBuilderDlg::ShowNotEnoughMemory() noexcept {
  try {
    m_staticStatus.SetWindowText({});
    AfxMessageBox(kNotEnoughMemoryMessage, MB_ICONHAND);
  } catch (const std::exception&) {
    // Not even the message fits; the window and the user's texts stay.
  }
}

// The Export dialog builds the list itself when Save is pressed, so a
// cancelled export costs nothing.
void CListBuilderDlg::OnExport() {
  if (!UpdateData(true)) return;
  CExportDlg dialog(MakeListRequest(), this);
  dialog.DoModal();
}

void CListBuilderDlg::AddPlaces(std::string_view placeText, std::string_view question) {
  if (!UpdateData(true)) return;
  SwitchSlot(1);
  m_tabCtrl.SetCurSel(1);
  UpdateData(false);
  std::optional<std::string> text = AddPlaceList(m_strEditText, placeText, question);
  if (!text) return;
  m_strEditText = std::move(*text);
  UpdateData(false);
}

void CListBuilderDlg::OnUsaStates() { AddPlaces(kUsaStates, kReplaceWithStatesQuestion); }

void CListBuilderDlg::OnUsaCities() { AddPlaces(kUsaCities, kReplaceWithCitiesQuestion); }

void CListBuilderDlg::OnSelchangeKeyboard() {
  if (!UpdateData(true)) return;
  const int index = std::clamp(m_nKeyboard, 0, static_cast<int>(kKeyboardLayoutNames.size()) - 1);
  // Losing it costs the user a click next time: not worth a message.
  WriteProfileString(kTyposSection, kKeyboardEntry,
                     kKeyboardLayoutNames[static_cast<std::size_t>(index)]);
}

// The places are chosen first; then, as with the USA buttons, the
// Prefix/Append tab is shown and the replace-or-add question asked.
void CListBuilderDlg::OnPlaces() {
  if (!UpdateData(true)) return;
  CPlacesDlg dialog(InstalledPlaceSources(), this);
  if (dialog.DoModal() != IDOK) return;
  AddPlaces(dialog.PlaceText(), kReplaceWithPlacesQuestion);
}

}  // namespace tamberlo

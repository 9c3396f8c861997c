#pragma once

// Wrappers for the controls the dialog code talks to directly.

#include <cstddef>
#include <memory>
#include <string>

#include "framework/wnd.h"

namespace tamberlo::framework {

// An edit control that carries text to the clipboard. It keeps its text as
// UTF-8 itself and hands it to the widget only while the widget is shown: a
// hidden carrier never lays out a list of hundreds of megabytes.
class CEdit : public CWnd {
 public:
  void SetWindowText(std::string text) override;
  std::string GetWindowText() const override;
  // Bytes of the text, without copying it.
  std::size_t GetWindowTextLength() const;

  // Selects bytes [start, end) of the text; end -1 means to the end, start -1
  // removes the selection. Both are clamped to the text.
  //   text "hello", SetSel(0, -1) selects "hello"; SetSel(1, 3) selects "el"
  void SetSel(int start, int end);
  // Nothing to scroll while the text is never laid out; kept so callers read
  // like the usual select, scroll, copy sequence.
  void ScrollCaret();
  // Puts the selection on the clipboard. Returns false when the clipboard did
  // not take it; an empty selection copies nothing and succeeds.
  bool Copy();

 private:
  bool ShowsText() const;

  // Shared with the clipboard when all of it is copied, so a list is held once.
  std::shared_ptr<const std::string> m_text = std::make_shared<const std::string>();
  std::size_t m_selStart = 0;
  std::size_t m_selEnd = 0;
};

// A drop-down whose items are known only at run time.
class CComboBox : public CWnd {
 public:
  // Adds `text` as the last item; returns its index, or -1.
  int AddString(const std::string& text);
  void ResetContent();
  int GetCount() const;
};

class CTabCtrl : public CWnd {
 public:
  // Adds a tab with `text` at `index`; returns its index, or -1.
  int InsertItem(int index, const std::string& text);
  // The selected tab, or -1 when there is none.
  int GetCurSel() const;
  // Selects a tab from code. Raises no TCN_SELCHANGE, as only the user's
  // choice does; returns the previous selection, or -1 if `index` is invalid.
  int SetCurSel(int index);
};

}  // namespace tamberlo::framework

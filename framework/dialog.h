#pragma once

// CDialog: a dialog window built from a DialogTemplate, with data exchange
// between its controls and the members of a derived class, and a message map
// that routes control notifications to member functions.

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "framework/dialog_template.h"
#include "framework/dialog_units.h"
#include "framework/wnd.h"

namespace tamberlo::framework {

class CDialog;

// One direction of one data exchange. The DDX functions do nothing more once
// an exchange has failed.
class CDataExchange {
 public:
  CDataExchange(CDialog* dialog, bool saveAndValidate)
      : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

  // The control with `id`; fails the exchange and returns null when the
  // dialog has none.
  QWidget* PrepareCtrl(int id);
  void Fail() { m_failed = true; }
  bool Failed() const { return m_failed; }

  const bool m_bSaveAndValidate;  // true: controls to members
  CDialog* const m_pDlgWnd;

 private:
  bool m_failed = false;
};

// Attaches `control` to the dialog's control `id` (once).
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);
// Edit text as UTF-8; a multi-line edit's lines are separated by CR LF.
void DDX_Text(CDataExchange* pDX, int id, std::string& value);
void DDX_Check(CDataExchange* pDX, int id, bool& value);
// Selection index of a drop-down, -1 for none.
void DDX_CBIndex(CDataExchange* pDX, int id, int& index);

// What a control asks a colour for; see CDialog::OnCtlColor.
enum CtlColor : unsigned {
  CTLCOLOR_DLG,
  CTLCOLOR_STATIC,  // static text and check boxes
  CTLCOLOR_BTN,     // push buttons: only around the button, never its face
  CTLCOLOR_EDIT,
  CTLCOLOR_LISTBOX,  // a drop-down's list
};

// The background and the text colour a control is painted with.
struct CtlColors {
  Colour background;
  Colour text;
};

// One row of a message map: which control, which notification, which member.
// Build rows with OnCommand (clicks) and OnNotify (a tab control's selection
// change) so the member's class is checked.
struct MessageMapEntry {
  using Handler = void (CDialog::*)();

  int controlId = 0;
  unsigned notification = 0;
  Handler handler = nullptr;
};

template <class Dialog>
MessageMapEntry OnCommand(int controlId, unsigned notification, void (Dialog::*handler)()) {
  return {controlId, notification, static_cast<MessageMapEntry::Handler>(handler)};
}

template <class Dialog>
MessageMapEntry OnNotify(int controlId, unsigned notification, void (Dialog::*handler)()) {
  return {controlId, notification, static_cast<MessageMapEntry::Handler>(handler)};
}

class CDialog : public CWnd {
 public:
  explicit CDialog(const DialogTemplate& dialogTemplate, CWnd* parent = nullptr);
  ~CDialog() override;

  // Builds the window, runs OnInitDialog, shows it and runs until EndDialog.
  // Returns the value passed to EndDialog, or -1 if the window could not be
  // built.
  int DoModal();
  // Builds the window, runs OnInitDialog and shows it without waiting.
  bool Create();

  void EndDialog(int result);
  // The value passed to EndDialog, once it has been called.
  std::optional<int> GetEndResult() const { return m_endResult; }

  // Runs DoDataExchange: controls to members when `saveAndValidate`, else
  // members to controls. False when the exchange failed.
  bool UpdateData(bool saveAndValidate = true);

  QWidget* GetDlgItem(int id) const;

  // The framework's part of a notification: finds the message map row and
  // calls its member. Unmapped notifications are dropped.
  void Dispatch(int controlId, unsigned notification);

  // Run by the window for Enter and for Esc or the close box.
  virtual void OnOK();
  virtual void OnCancel();

 protected:
  virtual void DoDataExchange(CDataExchange* pDX);
  // Exchanges members to controls. Return true to put the focus on the first
  // control with a tab stop.
  virtual bool OnInitDialog();
  // The colours of a control (controlId 0: the dialog's own background), or
  // nullopt for the style's look. Asked once for every control after
  // OnInitDialog. Text colour comes with the background, so a light
  // background never meets a dark theme's light text.
  virtual std::optional<CtlColors> OnCtlColor(int controlId, CtlColor ctlColor);
  virtual std::span<const MessageMapEntry> GetMessageMap() const;

 private:
  struct Window;
  bool BuildWindow();
  bool Prepare();
  void ApplyControlColours();

  const DialogTemplate& m_template;
  CWnd* m_parent;
  std::unique_ptr<Window> m_window;
  std::optional<int> m_endResult;
};

// The dialog that message boxes open over: the newest one still running.
CDialog* ActiveDialog();

}  // namespace tamberlo::framework

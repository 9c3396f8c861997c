#pragma once

// CWnd: a thin, non-owning handle on one window or control. The widget itself
// belongs to its dialog; a wrapper is attached to it by DDX_Control and must
// not outlive the dialog.

#include <string>

#include "framework/types.h"

class QWidget;

namespace tamberlo::framework {

class CWnd {
 public:
  CWnd() = default;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;
  virtual ~CWnd() = default;

  bool IsAttached() const { return m_widget != nullptr; }

  // Window text as UTF-8: a control's text, a dialog's caption.
  virtual void SetWindowText(std::string text);
  virtual std::string GetWindowText() const;

  void SetFocus();
  // A disabled control shows greyed and takes no input or focus.
  void EnableWindow(bool enable = true);
  // Big and small icon are one icon set on Linux; either call sets it.
  void SetIcon(IconId icon, bool bigIcon);

  // The widget behind the wrapper, for the framework and for tests.
  QWidget* Widget() const { return m_widget; }

  // Binds the wrapper to a control; the dialog keeps owning the widget.
  virtual void Attach(QWidget* widget);

 protected:
  QWidget* m_widget = nullptr;
};

}  // namespace tamberlo::framework

#include "framework/wnd.h"

#include <QWidget>

#include "framework/detail/widgets.h"

namespace tamberlo::framework {

void CWnd::SetWindowText(std::string text) {
  if (m_widget != nullptr) detail::SetWidgetText(*m_widget, text);
}

std::string CWnd::GetWindowText() const {
  return m_widget != nullptr ? detail::WidgetText(*m_widget) : std::string();
}

void CWnd::SetFocus() {
  if (m_widget != nullptr) m_widget->setFocus(Qt::OtherFocusReason);
}

void CWnd::EnableWindow(bool enable) {
  if (m_widget != nullptr) m_widget->setEnabled(enable);
}

void CWnd::SetIcon(IconId icon, bool /*bigIcon*/) {
  if (m_widget != nullptr) m_widget->window()->setWindowIcon(detail::IconFor(icon));
}

void CWnd::Attach(QWidget* widget) { m_widget = widget; }

}  // namespace tamberlo::framework

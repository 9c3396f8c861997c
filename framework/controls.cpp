#include "framework/controls.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QTabWidget>
#include <algorithm>

#include "framework/clipboard.h"
#include "framework/detail/qt_text.h"
#include "framework/detail/widgets.h"

namespace tamberlo::framework {

bool CEdit::ShowsText() const { return m_widget != nullptr && !m_widget->isHidden(); }

void CEdit::SetWindowText(std::string text) {
  // The old text goes first, so that two lists are never held at once.
  m_text.reset();
  m_text = std::make_shared<const std::string>(std::move(text));
  m_selStart = m_selEnd = 0;
  if (ShowsText()) detail::SetWidgetText(*m_widget, *m_text);
}

std::string CEdit::GetWindowText() const {
  return ShowsText() ? detail::WidgetText(*m_widget) : *m_text;
}

std::size_t CEdit::GetWindowTextLength() const {
  return ShowsText() ? detail::WidgetText(*m_widget).size() : m_text->size();
}

void CEdit::SetSel(int start, int end) {
  if (start < 0) {
    m_selStart = m_selEnd;
    return;
  }
  const std::size_t size = m_text->size();
  std::size_t from = std::min(static_cast<std::size_t>(start), size);
  std::size_t to = end < 0 ? size : std::min(static_cast<std::size_t>(end), size);
  if (to < from) std::swap(from, to);
  m_selStart = from;
  m_selEnd = to;
}

void CEdit::ScrollCaret() {}

bool CEdit::Copy() {
  if (ShowsText()) m_text = std::make_shared<const std::string>(detail::WidgetText(*m_widget));
  m_selEnd = std::min(m_selEnd, m_text->size());
  m_selStart = std::min(m_selStart, m_selEnd);
  if (m_selStart == m_selEnd) return true;
  if (m_selStart == 0 && m_selEnd == m_text->size()) return SetClipboardText(m_text);
  return SetClipboardText(
      std::make_shared<const std::string>(m_text->substr(m_selStart, m_selEnd - m_selStart)));
}

namespace {

QTabWidget* AsTabWidget(QWidget* widget) { return qobject_cast<QTabWidget*>(widget); }

}  // namespace

int CComboBox::AddString(const std::string& text) {
  auto* combo = qobject_cast<QComboBox*>(m_widget);
  if (combo == nullptr) return -1;
  combo->addItem(detail::ToQString(text));
  return combo->count() - 1;
}

void CComboBox::ResetContent() {
  if (auto* combo = qobject_cast<QComboBox*>(m_widget)) combo->clear();
}

int CComboBox::GetCount() const {
  auto* combo = qobject_cast<QComboBox*>(m_widget);
  return combo != nullptr ? combo->count() : 0;
}

int CTabCtrl::InsertItem(int index, const std::string& text) {
  QTabWidget* tabs = AsTabWidget(m_widget);
  if (tabs == nullptr) return -1;
  // The first tab becomes current as it is added; that is no user's choice.
  const QSignalBlocker quiet(tabs);
  auto* page = new QWidget;
  page->setFocusPolicy(Qt::NoFocus);
  return tabs->insertTab(index, page, detail::ToQString(text));
}

int CTabCtrl::GetCurSel() const {
  QTabWidget* tabs = AsTabWidget(m_widget);
  return tabs != nullptr ? tabs->currentIndex() : -1;
}

int CTabCtrl::SetCurSel(int index) {
  QTabWidget* tabs = AsTabWidget(m_widget);
  if (tabs == nullptr || index < 0 || index >= tabs->count()) return -1;
  const int previous = tabs->currentIndex();
  const QSignalBlocker quiet(tabs);
  tabs->setCurrentIndex(index);
  return previous;
}

}  // namespace tamberlo::framework

#include "framework/dialog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <array>
#include <iterator>
#include <utility>
#include <vector>

#include "framework/detail/accessibility.h"
#include "framework/detail/qt_text.h"
#include "framework/detail/widgets.h"

namespace tamberlo::framework {

namespace {

std::vector<CDialog*>& RunningDialogs() {
  static std::vector<CDialog*> dialogs;
  return dialogs;
}

bool IsEnterKey(const QKeyEvent& event) {
  const bool enter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
  const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
  return enter && modifiers == Qt::NoModifier;
}

// Alt with a letter, digit or sign that no control's shortcut took. AltGr,
// which types characters on many layouts, does not count as Alt.
bool IsUnmatchedAltKey(const QKeyEvent& event) {
  const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
  const bool alt = modifiers.testFlag(Qt::AltModifier) &&
                   !modifiers.testAnyFlags(Qt::ControlModifier | Qt::MetaModifier);
  return alt && !event.text().isEmpty() && event.text().at(0).isPrint();
}

// The dialog's window. Keys reach it when the focused control lets them go:
// Enter presses a focused push button and is OK anywhere else (the editor
// keeps it for a line break); Esc and the close box are Cancel.
class DialogWindow final : public QDialog {
 public:
  DialogWindow(CDialog& owner, QWidget* parent, Qt::WindowFlags flags)
      : QDialog(parent, flags), m_owner(owner) {
    // Before any control sees its keys: the editor would type an Alt+letter.
    QApplication::instance()->installEventFilter(this);
  }

  void reject() override { m_owner.OnCancel(); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    if (static_cast<QWidget*>(watched)->window() != this) return false;
    // As in a Windows dialog, an Alt+letter that matches no control does
    // nothing: shortcuts have had their turn before a key press arrives.
    return IsUnmatchedAltKey(*static_cast<QKeyEvent*>(event));
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (!IsEnterKey(*event)) {
      QDialog::keyPressEvent(event);
      return;
    }
    auto* button = qobject_cast<QPushButton*>(focusWidget());
    if (button != nullptr && button->isEnabled()) {
      button->click();
    } else {
      m_owner.OnOK();
    }
  }

 private:
  CDialog& m_owner;
};

Qt::WindowFlags WindowFlagsFor(const DialogTemplate& dialog) {
  const WindowFlags& frame = dialog.flags;
  Qt::WindowFlags flags = frame.taskbarEntry ? Qt::Window : Qt::Dialog;
  flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint;
  if (frame.minimizeBox) flags |= Qt::WindowMinimizeButtonHint;
  if (frame.maximizeBox) flags |= Qt::WindowMaximizeButtonHint;
  if (!frame.resizable) flags |= Qt::MSWindowsFixedSizeDialogHint;
  return flags;
}

DialogBaseUnits BaseUnitsOf(const QFont& font) {
  const QFontMetrics metrics(font);
  const int advance = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return {AverageLetterWidth(advance), metrics.height()};
}

// Qt 6.4's text editor reads the first format of what it pastes without
// looking whether there is one, and an X clipboard that nobody owns offers
// none: Ctrl+V with nothing copied would crash the dialog. It pastes nothing.
class PlainTextEditor final : public QPlainTextEdit {
 public:
  using QPlainTextEdit::QPlainTextEdit;

 protected:
  void insertFromMimeData(const QMimeData* source) override {
    if (source != nullptr && !source->formats().isEmpty()) {
      QPlainTextEdit::insertFromMimeData(source);
    }
  }
};

template <class Widget>
Widget* NewControl(const ControlTemplate& control, QWidget& parent) {
  auto* widget = new Widget(&parent);
  widget->setObjectName(detail::ToQString(control.name));
  return widget;
}

QWidget* CreateControl(CDialog& owner, const ControlTemplate& control, QWidget& parent) {
  const QString text = detail::ToQString(control.text);
  const int id = control.id;
  switch (control.kind) {
    case ControlKind::PushButton: {
      auto* button = NewControl<QPushButton>(control, parent);
      button->setText(text);
      // Enter presses whichever button has the focus, through the window.
      button->setAutoDefault(false);
      button->setDefault(control.flags.defaultButton);
      QObject::connect(button, &QPushButton::clicked,
                       [&owner, id] { owner.Dispatch(id, BN_CLICKED); });
      return button;
    }
    case ControlKind::CheckBox: {
      auto* box = NewControl<QCheckBox>(control, parent);
      box->setText(text);
      QObject::connect(box, &QCheckBox::clicked, [&owner, id] { owner.Dispatch(id, BN_CLICKED); });
      return box;
    }
    case ControlKind::Edit: {
      if (!control.flags.multiLine) {
        auto* line = NewControl<QLineEdit>(control, parent);
        line->setFrame(control.flags.border);
        return line;
      }
      auto* editor = NewControl<PlainTextEditor>(control, parent);
      editor->setTabChangesFocus(true);
      editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
      editor->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
      editor->setVerticalScrollBarPolicy(control.flags.verticalScroll ? Qt::ScrollBarAlwaysOn
                                                                      : Qt::ScrollBarAsNeeded);
      editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      if (!control.flags.border) editor->setFrameShape(QFrame::NoFrame);
      return editor;
    }
    case ControlKind::ComboBox: {
      auto* combo = NewControl<QComboBox>(control, parent);
      for (std::string_view item : control.items) combo->addItem(detail::ToQString(item));
      combo->setCurrentIndex(-1);
      QObject::connect(combo, &QComboBox::activated,
                       [&owner, id] { owner.Dispatch(id, CBN_SELCHANGE); });
      return combo;
    }
    case ControlKind::Static: {
      auto* label = NewControl<QLabel>(control, parent);
      label->setText(text);
      label->setTextFormat(Qt::PlainText);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      label->setWordWrap(true);
      return label;
    }
    case ControlKind::TabControl: {
      auto* tabs = NewControl<QTabWidget>(control, parent);
      tabs->setWindowTitle(text);
      tabs->setUsesScrollButtons(false);
      tabs->setElideMode(Qt::ElideNone);
      QObject::connect(tabs, &QTabWidget::currentChanged,
                       [&owner, id] { owner.Dispatch(id, TCN_SELCHANGE); });
      return tabs;
    }
  }
  return nullptr;
}

void SetFocusPolicyFor(const ControlTemplate& control, QWidget& widget) {
  if (control.kind == ControlKind::Static) {
    widget.setFocusPolicy(Qt::NoFocus);
    return;
  }
  // Without a tab stop a control is left out of Tab, but still takes the focus
  // when clicked: a clicked tab control then moves between tabs by arrow key.
  const Qt::FocusPolicy policy = control.flags.tabStop ? Qt::StrongFocus : Qt::ClickFocus;
  widget.setFocusPolicy(policy);
  if (auto* tabs = qobject_cast<QTabWidget*>(&widget)) tabs->tabBar()->setFocusPolicy(policy);
}

void PlaceControl(const ControlTemplate& control, DialogBaseUnits units, QWidget& widget) {
  const PixelRect rect = MapDialogRect(control.rect, units);
  int width = rect.width;
  int height = rect.height;
  // A drop-down's template height includes its open list. Closed, it is a
  // line and a half of the font high, so its text sits level with a label
  // two units below its top, as the template places "Prefix/Append".
  if (control.kind == ControlKind::ComboBox) height = std::min(height, units.height * 3 / 2);
  // Liberation Sans sets these labels a little wider than the old dialog face
  // did; let a label run on to the right rather than cut its last word.
  if (control.kind == ControlKind::CheckBox || control.kind == ControlKind::Static) {
    width = std::max(width, widget.sizeHint().width());
  }
  widget.setGeometry(rect.x, rect.y, width, height);
}

// Moves the first tab control `step` tabs on, round the ends, as the user's
// choice: the dialog hears of it as of a click.
void StepTabs(QWidget& dialog, int step) {
  auto* tabs = dialog.findChild<QTabWidget*>(QString(), Qt::FindDirectChildrenOnly);
  if (tabs == nullptr || tabs->count() == 0) return;
  const int count = tabs->count();
  tabs->setCurrentIndex(((tabs->currentIndex() + step) % count + count) % count);
}

// Ctrl+Tab and Ctrl+Page Down to the next tab, Ctrl+Shift+Tab and Ctrl+Page
// Up to the previous one, wherever the focus is in the window.
void AddTabSwitchKeys(QWidget& dialog) {
  const auto add = [&dialog](QKeyCombination keys, int step) {
    auto* shortcut = new QShortcut(QKeySequence(keys), &dialog);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, &dialog,
                     [&dialog, step] { StepTabs(dialog, step); });
  };
  add(QKeyCombination(Qt::ControlModifier, Qt::Key_Tab), 1);
  add(QKeyCombination(Qt::ControlModifier, Qt::Key_PageDown), 1);
  // X11 reports Shift+Tab as Backtab, other platforms as Tab.
  add(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Backtab), -1);
  add(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Tab), -1);
  add(QKeyCombination(Qt::ControlModifier, Qt::Key_PageUp), -1);
}

void CentreInPrimaryScreen(QWidget& window) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  QRect frame(QPoint(0, 0), window.size());
  frame.moveCenter(area.center());
  // Too big to fit: keep the top-left corner, and so the caption, visible.
  frame.moveLeft(std::max(frame.left(), area.left()));
  frame.moveTop(std::max(frame.top(), area.top()));
  window.move(frame.topLeft());
}

// Which palette roles of a control take the colour handler's background and
// text, by the kind of control; what a row leaves out keeps the dialog
// style's own colours.
struct ControlColouring {
  ControlKind kind;
  CtlColor ask;
  std::array<QPalette::ColorRole, 2> background;
  std::array<QPalette::ColorRole, 2> text;
  bool popup = false;  // the drop-down's list rather than the control
};

constexpr QPalette::ColorRole kNone = QPalette::NoRole;

constexpr ControlColouring kControlColouring[] = {
    {ControlKind::Static,
     CTLCOLOR_STATIC,
     {QPalette::Window, kNone},
     {QPalette::WindowText, kNone}},
    // Base and Text: the box and its tick.
    {ControlKind::CheckBox,
     CTLCOLOR_STATIC,
     {QPalette::Window, QPalette::Base},
     {QPalette::WindowText, QPalette::Text}},
    // Only the margin around the face, as on Windows; the face keeps its own.
    {ControlKind::PushButton, CTLCOLOR_BTN, {QPalette::Window, kNone}, {kNone, kNone}},
    {ControlKind::Edit, CTLCOLOR_EDIT, {QPalette::Base, kNone}, {QPalette::Text, kNone}},
    {ControlKind::ComboBox,
     CTLCOLOR_LISTBOX,
     {QPalette::Base, kNone},
     {QPalette::Text, kNone},
     true},
    // A tab control draws itself and asks for nothing.
};

QColor ToQColor(Colour colour) { return {colour.red, colour.green, colour.blue}; }

void Paint(QWidget& widget, std::span<const QPalette::ColorRole> background,
           std::span<const QPalette::ColorRole> text, CtlColors colours) {
  QPalette palette = widget.palette();
  const auto set = [&palette](QPalette::ColorRole role, Colour colour) {
    if (role == kNone) return;
    // Disabled keeps the style's greyed colours.
    palette.setColor(QPalette::Active, role, ToQColor(colour));
    palette.setColor(QPalette::Inactive, role, ToQColor(colour));
  };
  for (QPalette::ColorRole role : background) set(role, colours.background);
  for (QPalette::ColorRole role : text) set(role, colours.text);
  widget.setPalette(palette);
}

}  // namespace

struct CDialog::Window {
  std::unique_ptr<DialogWindow> dialog;
  std::vector<std::pair<const ControlTemplate*, QWidget*>> controls;
  DialogBaseUnits units;
  bool destroying = false;
};

QWidget* CDataExchange::PrepareCtrl(int id) {
  QWidget* widget = m_pDlgWnd != nullptr ? m_pDlgWnd->GetDlgItem(id) : nullptr;
  if (widget == nullptr) Fail();
  return widget;
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
  if (pDX->Failed()) return;
  QWidget* widget = pDX->PrepareCtrl(id);
  if (widget != nullptr && !control.IsAttached()) control.Attach(widget);
}

void DDX_Text(CDataExchange* pDX, int id, std::string& value) {
  if (pDX->Failed()) return;
  QWidget* widget = pDX->PrepareCtrl(id);
  if (widget == nullptr) return;
  if (pDX->m_bSaveAndValidate) {
    value = detail::WidgetText(*widget);
  } else {
    detail::SetWidgetText(*widget, value);
  }
}

void DDX_Check(CDataExchange* pDX, int id, bool& value) {
  if (pDX->Failed()) return;
  auto* box = qobject_cast<QAbstractButton*>(pDX->PrepareCtrl(id));
  if (box == nullptr) {
    pDX->Fail();
    return;
  }
  if (pDX->m_bSaveAndValidate) {
    value = box->isChecked();
  } else {
    box->setChecked(value);
  }
}

void DDX_CBIndex(CDataExchange* pDX, int id, int& index) {
  if (pDX->Failed()) return;
  auto* combo = qobject_cast<QComboBox*>(pDX->PrepareCtrl(id));
  if (combo == nullptr) {
    pDX->Fail();
    return;
  }
  if (pDX->m_bSaveAndValidate) {
    index = combo->currentIndex();
  } else {
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
  }
}

CDialog::CDialog(const DialogTemplate& dialogTemplate, CWnd* parent)
    : m_template(dialogTemplate), m_parent(parent) {}

CDialog::~CDialog() {
  std::erase(RunningDialogs(), this);
  if (m_window) m_window->destroying = true;
  m_window.reset();
  m_widget = nullptr;
}

bool CDialog::BuildWindow() {
  if (m_window) return true;
  detail::UseDialogStyle();
  detail::InstallAccessibleInterfaces();
  auto window = std::make_unique<Window>();
  QWidget* parentWidget = m_parent != nullptr ? m_parent->Widget() : nullptr;
  window->dialog = std::make_unique<DialogWindow>(*this, parentWidget, WindowFlagsFor(m_template));
  DialogWindow& dialog = *window->dialog;
  dialog.setWindowTitle(detail::ToQString(m_template.caption));
  dialog.setFont(detail::DialogFont(m_template.fontFace, m_template.fontPointSize));
  dialog.setPalette(detail::DialogPalette());
  // Units come from the font that actually loaded, whatever was asked for.
  window->units = BaseUnitsOf(dialog.font());
  const PixelRect client = MapDialogRect(m_template.rect, window->units);
  if (!m_template.flags.resizable) {
    dialog.setFixedSize(client.width, client.height);
  } else {
    dialog.resize(client.width, client.height);
  }

  QWidget* previousTabStop = nullptr;
  for (const ControlTemplate& control : m_template.controls) {
    QWidget* widget = CreateControl(*this, control, dialog);
    if (widget == nullptr) return false;
    SetFocusPolicyFor(control, *widget);
    PlaceControl(control, window->units, *widget);
    // Earlier controls lie on top of later ones, so the editor that comes
    // before the tab control in tab order shows over its display area.
    widget->lower();
    if (control.flags.tabStop) {
      if (previousTabStop != nullptr) QWidget::setTabOrder(previousTabStop, widget);
      previousTabStop = widget;
    }
    window->controls.emplace_back(&control, widget);
  }
  detail::DescribeControls(window->controls);
  AddTabSwitchKeys(dialog);
  m_widget = &dialog;
  m_window = std::move(window);
  return true;
}

bool CDialog::Prepare() {
  if (!BuildWindow()) return false;
  m_endResult.reset();
  std::erase(RunningDialogs(), this);
  RunningDialogs().push_back(this);
  const bool focusFirstTabStop = OnInitDialog();
  ApplyControlColours();
  if (focusFirstTabStop) {
    // The focus shows from the start, for whoever works from the keyboard;
    // Qt would draw it only after the first Tab.
    m_window->dialog->setAttribute(Qt::WA_KeyboardFocusChange);
    for (const auto& [control, widget] : m_window->controls) {
      if (control->flags.tabStop && !widget->isHidden() && widget->isEnabled()) {
        widget->setFocus(Qt::TabFocusReason);
        break;
      }
    }
  }
  CentreInPrimaryScreen(*m_window->dialog);
  return true;
}

bool CDialog::Create() {
  if (!Prepare()) return false;
  if (!m_endResult) m_window->dialog->show();
  return true;
}

int CDialog::DoModal() {
  if (!Prepare()) return -1;
  if (!m_endResult) m_window->dialog->exec();
  return m_endResult.value_or(IDCANCEL);
}

void CDialog::EndDialog(int result) {
  m_endResult = result;
  std::erase(RunningDialogs(), this);
  if (m_window) m_window->dialog->done(result);
}

bool CDialog::UpdateData(bool saveAndValidate) {
  if (!m_window) return false;
  CDataExchange exchange(this, saveAndValidate);
  DoDataExchange(&exchange);
  return !exchange.Failed();
}

QWidget* CDialog::GetDlgItem(int id) const {
  if (!m_window || id == IDC_STATIC) return nullptr;
  for (const auto& [control, widget] : m_window->controls) {
    if (control->id == id) return widget;
  }
  return nullptr;
}

void CDialog::Dispatch(int controlId, unsigned notification) {
  if (!m_window || m_window->destroying) return;
  for (const MessageMapEntry& entry : GetMessageMap()) {
    if (entry.controlId != controlId || entry.notification != notification) continue;
    if (entry.handler != nullptr) (this->*entry.handler)();
    return;
  }
}

void CDialog::OnOK() {
  if (!UpdateData(true)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange* /*pDX*/) {}

bool CDialog::OnInitDialog() {
  UpdateData(false);
  return true;
}

std::optional<CtlColors> CDialog::OnCtlColor(int /*controlId*/, CtlColor /*ctlColor*/) {
  return std::nullopt;
}

std::span<const MessageMapEntry> CDialog::GetMessageMap() const { return {}; }

void CDialog::ApplyControlColours() {
  QWidget& dialog = *m_window->dialog;
  if (const std::optional<CtlColors> colours = OnCtlColor(0, CTLCOLOR_DLG)) {
    const QPalette::ColorRole background[] = {QPalette::Window};
    const QPalette::ColorRole text[] = {QPalette::WindowText};
    Paint(dialog, background, text, *colours);
    dialog.setAutoFillBackground(true);
  }
  for (const auto& [control, widget] : m_window->controls) {
    const auto* row = std::ranges::find(kControlColouring, control->kind, &ControlColouring::kind);
    if (row == std::end(kControlColouring)) continue;
    const std::optional<CtlColors> colours = OnCtlColor(control->id, row->ask);
    if (!colours) continue;
    QWidget* target = widget;
    if (row->popup) {
      auto* combo = qobject_cast<QComboBox*>(widget);
      if (combo == nullptr) continue;
      target = combo->view();
    }
    Paint(*target, row->background, row->text, *colours);
  }
}

CDialog* ActiveDialog() {
  const auto& dialogs = RunningDialogs();
  return dialogs.empty() ? nullptr : dialogs.back();
}

}  // namespace tamberlo::framework

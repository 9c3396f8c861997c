#include "framework/detail/accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QFocusFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "framework/detail/atspi_layer.h"
#include "framework/detail/qt_text.h"

namespace tamberlo::framework::detail {

namespace {

// A control's place in its template, so the dialog can list its children in
// tab order.
constexpr char kTemplateIndexProperty[] = "tamberloTemplateIndex";

// A closed drop-down is a line and a half high (see PlaceControl); its
// template height includes the open list, which labels never sit beside.
constexpr int kClosedDropDownHeight = 12;
// How far below a label the top of the control it heads may start.
constexpr int kHeadingGap = 8;
// How far below a field a note that describes it may start: set right under
// it, closer than a label heading the next field would be.
constexpr int kNoteGap = 4;

// A drop-down named by its label, not by its choice (Qt names one by its
// current text on Linux, so a screen reader would read "Prefix and Append"
// and never "Prefix/Append"). The choice is its value; its one child is the
// list it opens, as in Qt's own.
class DropDownAccessible final : public QAccessibleWidget {
 public:
  explicit DropDownAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value) return CurrentText();
    QString text = QAccessibleWidget::text(kind);  // the accessible name, else the buddy's text
    // A drop-down that nothing names is at least read by its choice.
    if (kind == QAccessible::Name && text.isEmpty()) text = CurrentText();
    return text;
  }

  int childCount() const override { return Combo()->view() != nullptr ? 1 : 0; }

  QAccessibleInterface* child(int index) const override {
    return index == 0 && Combo()->view() != nullptr
               ? QAccessible::queryAccessibleInterface(Combo()->view())
               : nullptr;
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    return child != nullptr && child->object() == Combo()->view() ? 0 : -1;
  }

  QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }

  QStringList actionNames() const override {
    return QAccessibleWidget::actionNames() << showMenuAction() << pressAction();
  }

  void doAction(const QString& action) override {
    if (action != showMenuAction() && action != pressAction()) {
      QAccessibleWidget::doAction(action);
      return;
    }
    QComboBox* combo = Combo();
    if (combo->view() != nullptr && combo->view()->isVisible()) {
      combo->hidePopup();
    } else {
      combo->showPopup();
    }
  }

 private:
  QComboBox* Combo() const { return static_cast<QComboBox*>(widget()); }

  QString CurrentText() const {
    const QComboBox* combo = Combo();
    return combo->isEditable() && combo->lineEdit() != nullptr ? combo->lineEdit()->text()
                                                               : combo->currentText();
  }
};

// A dialog window whose children come in tab order. Qt lists children in
// stacking order, which for our dialogs is the reverse of the template's.
class DialogAccessible final : public QAccessibleWidget {
 public:
  explicit DialogAccessible(QWidget* dialog) : QAccessibleWidget(dialog, QAccessible::Dialog) {}

  QAccessible::Role role() const override {
    return widget()->property(kAlertProperty).toBool() ? QAccessible::AlertMessage
                                                       : QAccessible::Dialog;
  }

  int childCount() const override { return static_cast<int>(Children().size()); }

  QAccessibleInterface* child(int index) const override {
    const std::vector<QWidget*> children = Children();
    if (index < 0 || index >= static_cast<int>(children.size())) return nullptr;
    return QAccessible::queryAccessibleInterface(children[static_cast<std::size_t>(index)]);
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child == nullptr) return -1;
    const std::vector<QWidget*> children = Children();
    const auto found = std::find(children.begin(), children.end(), child->object());
    return found == children.end() ? -1 : static_cast<int>(found - children.begin());
  }

 private:
  std::vector<QWidget*> Children() const {
    std::vector<QWidget*> children;
    for (QObject* object : widget()->children()) {
      auto* child = qobject_cast<QWidget*>(object);
      if (child == nullptr || child->isWindow() || qobject_cast<QFocusFrame*>(child) != nullptr) {
        continue;
      }
      children.push_back(child);
    }
    const auto place = [](const QWidget* child) {
      bool ok = false;
      const int index = child->property(kTemplateIndexProperty).toInt(&ok);
      return ok ? index : INT_MAX;
    };
    std::stable_sort(children.begin(), children.end(),
                     [&place](const QWidget* a, const QWidget* b) { return place(a) < place(b); });
    return children;
  }
};

QAccessibleInterface* CreateAccessible(const QString& className, QObject* object) {
  // Every drop-down of the program, ours and Qt's file dialog's alike.
  if (className == QLatin1String("QComboBox")) {
    if (auto* combo = qobject_cast<QComboBox*>(object)) return new DropDownAccessible(combo);
  }
  // Plain dialogs: ours and the message boxes. Qt's own dialog classes
  // (QMessageBox, QFileDialog) have interfaces of their own names first.
  if (className == QLatin1String("QDialog") && object->isWidgetType()) {
    return new DialogAccessible(static_cast<QWidget*>(object));
  }
  return nullptr;
}

bool Overlaps(int start, int length, int otherStart, int otherLength) {
  return start < otherStart + otherLength && otherStart < start + length;
}

int RowHeight(const ControlTemplate& control) {
  return control.kind == ControlKind::ComboBox
             ? std::min(control.rect.height, kClosedDropDownHeight)
             : control.rect.height;
}

bool TakesALabel(const ControlTemplate& control) {
  return control.kind == ControlKind::Edit || control.kind == ControlKind::ComboBox;
}

// The edit or drop-down a label names: the nearest one to its right on the
// same row, else the nearest one starting just below it.
QWidget* LabelledControl(const ControlTemplate& label, BuiltControls controls) {
  const DialogRect& l = label.rect;
  QWidget* found = nullptr;
  int foundDistance = INT_MAX;
  for (const bool besideOnly : {true, false}) {
    for (const auto& [control, widget] : controls) {
      if (!TakesALabel(*control)) continue;
      const DialogRect& c = control->rect;
      int distance = INT_MAX;
      if (besideOnly) {
        if (c.x > l.x && Overlaps(l.y, l.height, c.y, RowHeight(*control))) {
          distance = std::max(0, c.x - (l.x + l.width));
        }
      } else if (c.y >= l.y + l.height - 2 && c.y <= l.y + l.height + kHeadingGap &&
                 Overlaps(l.x, l.width, c.x, c.width)) {
        distance = c.y - (l.y + l.height);
      }
      if (distance < foundDistance) {
        found = widget;
        foundDistance = distance;
      }
    }
    if (found != nullptr) return found;
  }
  return nullptr;
}

// The edit or drop-down a note that names nothing sits right under, as a
// hint under its field: "{keyword}, {word}, {match} fill in the name".
QWidget* NotedControl(const ControlTemplate& note, BuiltControls controls) {
  const DialogRect& n = note.rect;
  for (const auto& [control, widget] : controls) {
    if (!TakesALabel(*control)) continue;
    const DialogRect& c = control->rect;
    const int bottom = c.y + RowHeight(*control);
    if (n.y >= bottom - 1 && n.y <= bottom + kNoteGap && Overlaps(n.x, n.width, c.x, c.width)) {
      return widget;
    }
  }
  return nullptr;
}

bool Contains(const DialogRect& outer, const DialogRect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y &&
         inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

// `widget` (the tab control, or an edit shown in its display area) takes the
// current tab's caption as its name, and a new one whenever the tab changes,
// by the user or from code (which the tab control's own signal, blocked
// then, would miss).
void NameAfterTabs(QWidget& widget, QTabWidget& tabs) {
  QTabBar* bar = tabs.tabBar();
  const auto follow = [&widget, bar](int index) {
    widget.setAccessibleName(index >= 0 ? bar->tabText(index) : QString());
  };
  QObject::connect(bar, &QTabBar::currentChanged, &widget, follow);
  follow(bar->currentIndex());
}

QString AccessibleIdOf(const ControlTemplate& control) {
  if (!control.name.empty()) return ToQString(control.name);
  return control.id != IDC_STATIC ? QString::number(control.id) : QString();
}

}  // namespace

void InstallAccessibleInterfaces() {
  static const bool installed = [] {
    QAccessible::installFactory(CreateAccessible);
    InstallAtSpiLayer();
    return true;
  }();
  (void)installed;
}

void DescribeControls(BuiltControls controls) {
  int index = 0;
  for (const auto& [control, widget] : controls) {
    widget->setProperty(kTemplateIndexProperty, index++);
    const QString id = AccessibleIdOf(*control);
    widget->setProperty(kAccessibleIdProperty, id);
#if QT_VERSION >= QT_VERSION_CHECK(6, 9, 0)
    widget->setAccessibleIdentifier(id);
#endif
  }
  for (const auto& [control, widget] : controls) {
    if (control->kind == ControlKind::Static && !control->text.empty()) {
      auto* label = qobject_cast<QLabel*>(widget);
      if (QWidget* target = LabelledControl(*control, controls); label != nullptr && target) {
        label->setBuddy(target);
      } else if (QWidget* field = NotedControl(*control, controls)) {
        field->setAccessibleDescription(ToQString(control->text));
      }
    }
    auto* tabs = qobject_cast<QTabWidget*>(widget);
    if (tabs == nullptr) continue;
    NameAfterTabs(*tabs, *tabs);
    for (const auto& [other, otherWidget] : controls) {
      if (other->kind == ControlKind::Edit && Contains(control->rect, other->rect)) {
        NameAfterTabs(*otherWidget, *tabs);
      }
    }
  }
}

}  // namespace tamberlo::framework::detail

#include "framework/detail/widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QTextDocument>

#include "framework/detail/qt_text.h"

namespace tamberlo::framework::detail {

std::string EditTextFromDocument(QString rawText) {
  rawText.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
  rawText.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
  return ToUtf8(rawText);
}

void SetWidgetText(QWidget& widget, std::string_view text) {
  const QString value = ToQString(text);
  // Setting plain text turns CR LF, LF and lone CR each into one line break.
  if (auto* editor = qobject_cast<QPlainTextEdit*>(&widget)) {
    editor->setPlainText(value);
  } else if (auto* line = qobject_cast<QLineEdit*>(&widget)) {
    line->setText(value);
  } else if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
    button->setText(value);
  } else if (auto* label = qobject_cast<QLabel*>(&widget)) {
    label->setText(value);
  } else if (auto* combo = qobject_cast<QComboBox*>(&widget)) {
    combo->setCurrentIndex(combo->findText(value));
  } else {
    widget.setWindowTitle(value);
  }
}

std::string WidgetText(const QWidget& widget) {
  if (auto* editor = qobject_cast<const QPlainTextEdit*>(&widget)) {
    return EditTextFromDocument(editor->document()->toRawText());
  }
  if (auto* line = qobject_cast<const QLineEdit*>(&widget)) return ToUtf8(line->text());
  if (auto* button = qobject_cast<const QAbstractButton*>(&widget)) return ToUtf8(button->text());
  if (auto* label = qobject_cast<const QLabel*>(&widget)) return ToUtf8(label->text());
  if (auto* combo = qobject_cast<const QComboBox*>(&widget)) return ToUtf8(combo->currentText());
  return ToUtf8(widget.windowTitle());
}

QFont DialogFont(std::string_view face, int pointSize) {
  // Liberation Sans is an outline font, so the dialog stays sharp when the
  // desktop scales, where the old bitmap face would not.
  const bool windowsDialogFace =
      face.empty() || face == "MS Sans Serif" || face == "MS Shell Dlg" || face == "MS Shell Dlg 2";
  QFont font(windowsDialogFace ? QStringLiteral("Liberation Sans") : ToQString(face), pointSize);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

QIcon IconFor(IconId icon) {
  QIcon result;
  if (!icon) return result;
  // Each icon resource is a folder of PNG sizes.
  const QDir folder(QStringLiteral(":/icons/%1").arg(icon.id));
  for (const QString& file : folder.entryList(QDir::Files, QDir::Name)) {
    result.addFile(folder.filePath(file));
  }
  return result;
}

namespace {

// Fusion with a tab row half a line lower than its own, so that the editor
// the template puts below the row clears it by as much as it clears the tab
// control's other sides.
class DialogStyle final : public QProxyStyle {
 public:
  DialogStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    if (metric == PM_TabBarTabVSpace && widget != nullptr) {
      return QFontMetrics(widget->font()).height() / 2;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

}  // namespace

void UseDialogStyle() {
  if (dynamic_cast<DialogStyle*>(QApplication::style()) == nullptr) {
    QApplication::setStyle(new DialogStyle);  // the application owns it
  }
}

QPalette DialogPalette() {
  // A light grey face with the shades the style draws frames and bevels in,
  // worked out from it; black text on white fields; a blue selection.
  QPalette palette(QColor(239, 239, 239));
  const QColor black(Qt::black);
  const QColor white(Qt::white);
  const QColor greyText(150, 150, 150);
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::WindowText, black);
    palette.setColor(group, QPalette::Text, black);
    palette.setColor(group, QPalette::ButtonText, black);
    palette.setColor(group, QPalette::Base, white);
    palette.setColor(group, QPalette::Highlight, QColor(48, 140, 198));
    palette.setColor(group, QPalette::HighlightedText, white);
  }
  palette.setColor(QPalette::Disabled, QPalette::WindowText, greyText);
  palette.setColor(QPalette::Disabled, QPalette::Text, greyText);
  palette.setColor(QPalette::Disabled, QPalette::ButtonText, greyText);
  palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(145, 145, 145));
  palette.setColor(QPalette::PlaceholderText, QColor(0, 0, 0, 128));
  palette.setColor(QPalette::ToolTipBase, QColor(255, 255, 220));
  palette.setColor(QPalette::ToolTipText, black);
  // Mark every role as set: only set roles pass down to the controls, over
  // the palettes a theme gives each class of control.
  for (int group = 0; group < QPalette::NColorGroups; ++group) {
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
      const auto g = static_cast<QPalette::ColorGroup>(group);
      const auto r = static_cast<QPalette::ColorRole>(role);
      if (r != QPalette::NoRole) palette.setBrush(g, r, QBrush(palette.brush(g, r)));
    }
  }
  return palette;
}

int ExecAsking(QDialog& dialog) {
  const bool busy = QApplication::overrideCursor() != nullptr;
  if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
  const int result = dialog.exec();
  if (busy) QApplication::restoreOverrideCursor();
  return result;
}

}  // namespace tamberlo::framework::detail

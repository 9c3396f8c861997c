#pragma once

// UTF-8 std::string to QString and back, and the edit-control text rules.
// Framework-internal: includes Qt.

#include <QString>
#include <string>
#include <string_view>

namespace tamberlo::framework::detail {

inline QString ToQString(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline std::string ToUtf8(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The text of a document as a Windows multi-line edit would report it: the
// raw text (toPlainText would turn U+00A0 into a space) with each paragraph
// and line separator written as CR LF.
//   "a\u2029\u2029b\u00A0" -> "a\r\n\r\nb\u00A0"
std::string EditTextFromDocument(QString rawText);

}  // namespace tamberlo::framework::detail

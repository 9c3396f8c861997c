#include "framework/profile.h"

#include <QCoreApplication>
#include <QSettings>
#include <QString>

#include "framework/detail/qt_text.h"
#include "framework/win_app.h"

namespace tamberlo::framework {

namespace {

QString ProgramName() {
  const CWinApp* app = AfxGetApp();
  return app != nullptr ? QString::fromUtf8(app->m_pszExeName)
                        : QCoreApplication::applicationName();
}

QString Key(std::string_view section, std::string_view entry) {
  return detail::ToQString(section) + QLatin1Char('/') + detail::ToQString(entry);
}

}  // namespace

std::string GetProfileString(std::string_view section, std::string_view entry,
                             std::string_view defaultValue) {
  const QSettings settings(QSettings::IniFormat, QSettings::UserScope, ProgramName(),
                           ProgramName());
  const QVariant value = settings.value(Key(section, entry));
  return value.isValid() ? detail::ToUtf8(value.toString()) : std::string(defaultValue);
}

bool WriteProfileString(std::string_view section, std::string_view entry, std::string_view value) {
  QSettings settings(QSettings::IniFormat, QSettings::UserScope, ProgramName(), ProgramName());
  settings.setValue(Key(section, entry), detail::ToQString(value));
  settings.sync();
  return settings.status() == QSettings::NoError;
}

}  // namespace tamberlo::framework

#include "framework/testing/profile_directory.h"

#include <QSettings>

#include "framework/detail/qt_text.h"

namespace tamberlo::framework::testing {

void UseProfileDirectory(const std::string& directory) {
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, detail::ToQString(directory));
}

}  // namespace tamberlo::framework::testing

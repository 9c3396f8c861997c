#include "framework/wait_cursor.h"

#include <QApplication>

namespace tamberlo::framework {

// On X11 the override cursor shows at once, without processing events, so
// it is up before the build starts.
CWaitCursor::CWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

CWaitCursor::~CWaitCursor() { QApplication::restoreOverrideCursor(); }

}  // namespace tamberlo::framework

#pragma once

// CWaitCursor: shows the busy cursor over the whole program for its lifetime.
// Message boxes opened meanwhile still show the arrow over themselves.

namespace tamberlo::framework {

class CWaitCursor {
 public:
  CWaitCursor();
  ~CWaitCursor();
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
};

}  // namespace tamberlo::framework

#pragma once

// CBrush: a solid colour a dialog hands back from OnCtlColor to paint a
// control's background.

#include <optional>

#include "framework/types.h"

namespace tamberlo::framework {

class CBrush {
 public:
  bool CreateSolidBrush(COLORREF color) {
    m_color = color;
    return true;
  }
  void DeleteObject() { m_color.reset(); }
  bool IsCreated() const { return m_color.has_value(); }
  COLORREF GetColor() const { return m_color.value_or(RGB(0, 0, 0)); }

 private:
  std::optional<COLORREF> m_color;
};

}  // namespace tamberlo::framework

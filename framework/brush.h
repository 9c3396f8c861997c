#pragma once

// CBrush: a solid colour a dialog hands back from OnCtlColor to paint a
// control's background.

#include <optional>

#include "framework/types.h"

namespace tamberlo::framework {

class CBrush {
 public:
  bool CreateSolidBrush(Colour color) {
    m_color = color;
    return true;
  }
  bool IsCreated() const { return m_color.has_value(); }
  Colour GetColor() const { return m_color.value_or(kBlack); }

 private:
  std::optional<Colour> m_color;
};

}  // namespace tamberlo::framework

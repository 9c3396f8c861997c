#pragma once

// Dialog units to pixels, the Windows way: a horizontal unit is a quarter of
// the dialog font's average letter width, a vertical unit an eighth of its
// height. Positions and sizes are converted separately, so a control's right
// edge can differ by a pixel from its converted x + width.

#include "framework/dialog_template.h"

namespace tamberlo::framework {

struct DialogBaseUnits {
  int width = 0;   // average width of "A".."Z" "a".."z"
  int height = 0;  // font height
};

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// value * numerator / denominator, rounded half away from zero.
//   MulDiv(5, 6, 4) -> 8 (7.5 rounds up), MulDiv(-5, 6, 4) -> -8
constexpr int MulDiv(int value, int numerator, int denominator) {
  const long long product = static_cast<long long>(value) * numerator;
  const long long half = denominator / 2;
  const long long rounded =
      product >= 0 ? (product + half) / denominator : (product - half) / denominator;
  return static_cast<int>(rounded);
}

// The average letter width from the advance of all 52 letters, rounded to
// the nearest pixel.
//   AverageLetterWidth(300) -> 6, AverageLetterWidth(285) -> 5
constexpr int AverageLetterWidth(int advanceOf52Letters) {
  return (advanceOf52Letters / 26 + 1) / 2;
}

//   {10, 22, 223, 125} with units {6, 13} -> {15, 36, 335, 203}
constexpr PixelRect MapDialogRect(DialogRect rect, DialogBaseUnits units) {
  return {MulDiv(rect.x, units.width, 4), MulDiv(rect.y, units.height, 8),
          MulDiv(rect.width, units.width, 4), MulDiv(rect.height, units.height, 8)};
}

}  // namespace tamberlo::framework

#pragma once

// A thin layer in front of Qt's AT-SPI objects on the accessibility bus, for
// what Debian 12's Qt 6.4 answers wrongly or not at all; every other message
// goes to Qt as it is.
// - "AccessibleId": Qt answers it from QWidget::accessibleIdentifier since
//   Qt 6.9 and not at all before; below 6.9 the layer answers it from the
//   control's kAccessibleIdProperty.
// - Positions and sizes on a scaled X11 desktop (QT_SCALE_FACTOR, Xft.dpi):
//   X11 screen and window coordinates are device pixels, but Qt 6.4 gives
//   its own device-independent ones, so at a factor of 2 a magnifier or a
//   point query would find each control at half its place. The layer works
//   the extents out itself from the control's rectangle and the window's
//   pixel ratio (Component and Text extents), and converts the points it is
//   asked about before Qt sees them. Unscaled, Qt answers alone.

namespace tamberlo::framework::detail {

// Call once, after the application object exists. The layer goes in as soon
// as Qt's AT-SPI bridge comes up (when a screen reader or another client
// turns accessibility on), now or later; without an accessibility bus it
// does nothing.
void InstallAtSpiLayer();

}  // namespace tamberlo::framework::detail

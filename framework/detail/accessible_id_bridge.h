#pragma once

// Accessible ids over AT-SPI. AT-SPI clients ask each object for its
// "AccessibleId"; Qt answers it from QWidget::accessibleIdentifier since Qt
// 6.9, and not at all before (Debian 12 has Qt 6.4). There, this puts a thin
// layer in front of Qt's AT-SPI objects on the accessibility bus that
// answers that one property from the control's kAccessibleIdProperty and
// hands every other message to Qt as it is.

namespace tamberlo::framework::detail {

// Call once, after the application object exists. The layer goes in as soon
// as Qt's AT-SPI bridge comes up (when a screen reader or another client
// turns accessibility on), now or later; without an accessibility bus, or
// with a Qt that answers the property itself, it does nothing.
void AnswerAccessibleIds();

}  // namespace tamberlo::framework::detail

#pragma once

// What assistive technology (screen readers, AT-SPI tools) learns of a
// dialog's controls, worked out from the dialog template alone, so that a
// control added to a template is described with no code of its own:
// - every control reports its object name (or, without one, its template id)
//   as its accessible id;
// - a label is the buddy of the edit or drop-down it stands beside (to its
//   right on the same row) or above, and names it; a drop-down is named by
//   its label and reports its choice as its value;
// - a label that names nothing but sits right under an edit or drop-down (a
//   hint) is that control's accessible description;
// - a tab control, and an edit inside its display area, are named by the
//   current tab and follow the tab as it changes;
// - a control hidden on purpose is left out of the dialog's accessible
//   children, which come in tab order (the template's order).
// Message boxes are alerts, and their icon is named by its kind.

#include <span>
#include <utility>

#include "framework/dialog_template.h"

class QWidget;

namespace tamberlo::framework::detail {

// The controls of one dialog window, in template order, as built.
using BuiltControls = std::span<const std::pair<const ControlTemplate*, QWidget*>>;

// Installs the framework's accessible interfaces for drop-downs and dialog
// windows (once; later calls do nothing). Qt keeps the first interface made
// for a widget, which may be as early as the widget's construction, so call
// it before the first control of a dialog is made.
void InstallAccessibleInterfaces();

// Applies the rules above to the controls of a freshly built dialog, before
// it is shown.
//   "Format" at (7,9) and a drop-down at (50,7) on the same row: the label
//   becomes the drop-down's buddy and the drop-down's accessible name.
void DescribeControls(BuiltControls controls);

// The dynamic property that holds a control's accessible id.
inline constexpr char kAccessibleIdProperty[] = "tamberloAccessibleId";

// Set to true on a dialog window that is a message box: it is then an alert,
// which screen readers read out whole as it opens.
inline constexpr char kAlertProperty[] = "tamberloAlert";

}  // namespace tamberlo::framework::detail

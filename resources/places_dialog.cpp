#include "resources/places_dialog.h"

namespace tamberlo {

namespace {

using namespace framework;

// In tab order; the object names are what tests and accessibility tools see.
constexpr ControlTemplate kControls[] = {
    {IDC_PLACES_COUNTRY,
     ControlKind::ComboBox,
     "",
     {50, 7, 143, 120},
     {.tabStop = true},
     "countryCombo",
     {}},
    {IDC_STATIC, ControlKind::Static, "Country", {7, 9, 40, 8}, {}, "countryLabel", {}},
    {IDC_PLACES_KIND,
     ControlKind::ComboBox,
     "",
     {50, 25, 143, 40},
     {.tabStop = true},
     "placeKindCombo",
     kPlaceKindItems},
    {IDC_STATIC, ControlKind::Static, "Places", {7, 27, 40, 8}, {}, "placeKindLabel", {}},
    {IDC_STATIC, ControlKind::Static, kPlacesCredit, {7, 44, 186, 18}, {}, "creditText", {}},
    {IDC_PLACES_ADD,
     ControlKind::PushButton,
     "Add",
     {89, 66, 50, 14},
     {.tabStop = true, .defaultButton = true},
     "addButton",
     {}},
    {IDC_PLACES_CANCEL,
     ControlKind::PushButton,
     "Cancel",
     {143, 66, 50, 14},
     {.tabStop = true},
     "cancelButton",
     {}},
};

constexpr DialogTemplate kPlacesDialog = {
    IDD_PLACES_DIALOG, "Places", "MS Sans Serif", 8, {0, 0, 200, 87}, {}, kControls,
};

}  // namespace

const framework::DialogTemplate& PlacesDialogTemplate() { return kPlacesDialog; }

}  // namespace tamberlo

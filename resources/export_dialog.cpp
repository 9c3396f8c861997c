#include "resources/export_dialog.h"

namespace tamberlo {

namespace {

using namespace framework;

// In tab order; the object names are what tests and accessibility tools see.
constexpr ControlTemplate kControls[] = {
    {IDC_EXPORT_FORMAT,
     ControlKind::ComboBox,
     "",
     {50, 7, 143, 60},
     {.tabStop = true},
     "formatCombo",
     kExportFormatItems},
    {IDC_STATIC, ControlKind::Static, "Format", {7, 9, 40, 8}, {}, "formatLabel", {}},
    {IDC_EXPORT_CAMPAIGN,
     ControlKind::Edit,
     "",
     {50, 25, 143, 12},
     {.tabStop = true, .border = true},
     "campaignEdit",
     {}},
    {IDC_STATIC, ControlKind::Static, "Campaign", {7, 27, 40, 8}, {}, "campaignLabel", {}},
    {IDC_EXPORT_AD_GROUP,
     ControlKind::Edit,
     "",
     {50, 41, 143, 12},
     {.tabStop = true, .border = true},
     "adGroupEdit",
     {}},
    {IDC_STATIC, ControlKind::Static, "Ad group", {7, 43, 40, 8}, {}, "adGroupLabel", {}},
    {IDC_EXPORT_REMOVE_REJECTED,
     ControlKind::CheckBox,
     "Remove keywords the platform rejects",
     {7, 60, 186, 10},
     {.tabStop = true},
     "removeRejectedCheck",
     {}},
    {IDC_EXPORT_REMOVE_DUPLICATES,
     ControlKind::CheckBox,
     "Remove duplicates",
     {7, 72, 186, 10},
     {.tabStop = true},
     "removeDuplicatesCheck",
     {}},
    {IDC_EXPORT_NEGATIVE,
     ControlKind::CheckBox,
     "As negative keywords",
     {7, 84, 186, 10},
     {.tabStop = true},
     "negativeCheck",
     {}},
    {IDC_EXPORT_SAVE,
     ControlKind::PushButton,
     "Save",
     {89, 102, 50, 14},
     {.tabStop = true, .defaultButton = true},
     "saveButton",
     {}},
    {IDC_EXPORT_CANCEL,
     ControlKind::PushButton,
     "Cancel",
     {143, 102, 50, 14},
     {.tabStop = true},
     "cancelButton",
     {}},
};

constexpr DialogTemplate kExportDialog = {
    IDD_EXPORT_DIALOG, "Export", "MS Sans Serif", 8, {0, 0, 200, 123}, {}, kControls,
};

}  // namespace

const framework::DialogTemplate& ExportDialogTemplate() { return kExportDialog; }

}  // namespace tamberlo

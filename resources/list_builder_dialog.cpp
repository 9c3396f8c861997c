#include "resources/list_builder_dialog.h"

#include "resources/control_ids.h"

namespace tamberlo {

namespace {

using namespace framework;  // the style names read as in a resource script

// In tab order; the object names are what tests and accessibility tools see.
constexpr ControlTemplate kControls[] = {
    {IDC_CREATE_LIST,
     ControlKind::PushButton,
     "Create List",
     {98, 217, 50, 14},
     BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP,
     "createListButton",
     {}},
    {IDC_EDIT,
     ControlKind::Edit,
     "",
     {10, 22, 223, 125},
     ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP,
     "editText",
     {}},
    {IDC_USA_STATES,
     ControlKind::PushButton,
     "USA States",
     {189, 156, 50, 14},
     BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP,
     "usaStatesButton",
     {}},
    {IDC_USA_CITIES,
     ControlKind::PushButton,
     "USA Cities",
     {189, 173, 50, 14},
     BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP,
     "usaCitiesButton",
     {}},
    {IDC_TAB,
     ControlKind::TabControl,
     "Tab1",
     {7, 7, 231, 144},
     TCS_SINGLELINE | WS_VISIBLE,
     "tabControl",
     {}},
    {IDC_QUOTED,
     ControlKind::CheckBox,
     "Add quoted (phrase match) keywords",
     {7, 171, 133, 10},
     BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP,
     "quotedCheck",
     {}},
    {IDC_BRACKETED,
     ControlKind::CheckBox,
     "Add bracketed (exact match) keywords",
     {7, 182, 139, 10},
     BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP,
     "bracketedCheck",
     {}},
    {IDC_CLIPBOARD_EDIT,
     ControlKind::Edit,
     "",
     {7, 217, 40, 14},
     ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP,
     "clipboardEdit",
     {}},
    {IDC_AFFIX_MODE,
     ControlKind::ComboBox,
     "",
     {58, 155, 85, 88},
     CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP,
     "affixModeCombo",
     kAffixModeItems},
    {IDC_STATIC,
     ControlKind::Static,
     "Prefix/Append",
     {7, 157, 46, 8},
     SS_LEFT | WS_GROUP | WS_VISIBLE,
     "affixModeLabel",
     {}},
    {IDC_COMMON_TYPOS,
     ControlKind::CheckBox,
     "Add common typos and misspellings",
     {7, 193, 129, 10},
     BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP,
     "commonTyposCheck",
     {}},
    {IDC_ALL_TYPOS,
     ControlKind::CheckBox,
     "Add all typos (generates a massive list)",
     {7, 204, 137, 10},
     BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP,
     "allTyposCheck",
     {}},
    // Our addition beside Create List, last in tab order so the original
    // controls keep theirs: the list as a file for an ad platform.
    {IDC_EXPORT,
     ControlKind::PushButton,
     "Export...",
     {152, 217, 50, 14},
     BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP,
     "exportButton",
     {}},
    // Our addition, one row below the original controls, which keep their
    // places: what the last Create List put on the clipboard.
    {IDC_STATUS, ControlKind::Static, "", {7, 235, 232, 8}, SS_LEFT | WS_VISIBLE, "statusText", {}},
};

constexpr DialogTemplate kListBuilderDialog = {
    IDD_LISTBUILDER_DIALOG,
    "Tamberlo",
    "MS Sans Serif",
    8,
    {0, 0, 246, 250},  // 238 high before the status line
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_SETFONT,
    WS_EX_APPWINDOW,
    kControls,
};

}  // namespace

const framework::DialogTemplate& ListBuilderDialogTemplate() { return kListBuilderDialog; }

}  // namespace tamberlo

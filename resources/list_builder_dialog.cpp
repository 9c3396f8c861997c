#include "resources/list_builder_dialog.h"

#include "resources/control_ids.h"

namespace tamberlo {

namespace {

using namespace framework;

// In tab order; the object names are what tests and accessibility tools see.
constexpr ControlTemplate kControls[] = {
    {IDC_CREATE_LIST,
     ControlKind::PushButton,
     "Create List",
     {98, 217, 50, 14},
     {.tabStop = true},
     "createListButton",
     {}},
    {IDC_EDIT,
     ControlKind::Edit,
     "",
     {10, 22, 223, 125},
     {.tabStop = true, .border = true, .multiLine = true, .verticalScroll = true},
     "editText",
     {}},
    {IDC_USA_STATES,
     ControlKind::PushButton,
     "USA States",
     {189, 156, 50, 14},
     {.tabStop = true},
     "usaStatesButton",
     {}},
    {IDC_USA_CITIES,
     ControlKind::PushButton,
     "USA Cities",
     {189, 173, 50, 14},
     {.tabStop = true},
     "usaCitiesButton",
     {}},
    {IDC_TAB, ControlKind::TabControl, "Tab1", {7, 7, 231, 144}, {}, "tabControl", {}},
    {IDC_QUOTED,
     ControlKind::CheckBox,
     "Add quoted (phrase match) keywords",
     {7, 171, 133, 10},
     {.tabStop = true},
     "quotedCheck",
     {}},
    {IDC_BRACKETED,
     ControlKind::CheckBox,
     "Add bracketed (exact match) keywords",
     {7, 182, 139, 10},
     {.tabStop = true},
     "bracketedCheck",
     {}},
    {IDC_AFFIX_MODE,
     ControlKind::ComboBox,
     "",
     {58, 155, 85, 88},
     {.tabStop = true},
     "affixModeCombo",
     kAffixModeItems},
    {IDC_STATIC, ControlKind::Static, "Prefix/Append", {7, 157, 46, 8}, {}, "affixModeLabel", {}},
    {IDC_COMMON_TYPOS,
     ControlKind::CheckBox,
     "Add common typos and misspellings",
     {7, 193, 129, 10},
     {.tabStop = true},
     "commonTyposCheck",
     {}},
    {IDC_ALL_TYPOS,
     ControlKind::CheckBox,
     "Add all typos (generates a massive list)",
     {7, 204, 137, 10},
     {.tabStop = true},
     "allTyposCheck",
     {}},
    // Our addition beside Create List, last in tab order so the original
    // controls keep theirs: the list as a file for an ad platform.
    {IDC_EXPORT,
     ControlKind::PushButton,
     "Export...",
     {152, 217, 50, 14},
     {.tabStop = true},
     "exportButton",
     {}},
    // Our addition under "USA Cities", after Export in tab order: any
    // country's regions or cities.
    {IDC_PLACES,
     ControlKind::PushButton,
     "Places...",
     {189, 190, 50, 14},
     {.tabStop = true},
     "placesButton",
     {}},
    // Our additions, two rows below the original controls, which keep their
    // places: typo kinds beyond the four of "Add all typos", each on its
    // own, and the keyboard their neighbouring keys are on.
    {IDC_MISSING_SPACE,
     ControlKind::CheckBox,
     "Missing space",
     {7, 235, 66, 10},
     {.tabStop = true},
     "missingSpaceCheck",
     {}},
    {IDC_INSERTED_KEY,
     ControlKind::CheckBox,
     "Inserted key",
     {76, 235, 60, 10},
     {.tabStop = true},
     "insertedKeyCheck",
     {}},
    {IDC_WRONG_VOWEL,
     ControlKind::CheckBox,
     "Wrong vowel",
     {139, 235, 60, 10},
     {.tabStop = true},
     "wrongVowelCheck",
     {}},
    {IDC_KEYBOARD,
     ControlKind::ComboBox,
     "",
     {58, 248, 85, 70},
     {.tabStop = true},
     "keyboardCombo",
     kKeyboardItems},
    {IDC_STATIC, ControlKind::Static, "Keyboard", {7, 250, 46, 8}, {}, "keyboardLabel", {}},
    // Our addition, the last row: what the last Create List put on the
    // clipboard.
    {IDC_STATUS, ControlKind::Static, "", {7, 265, 232, 8}, {}, "statusText", {}},
};

constexpr DialogTemplate kListBuilderDialog = {
    IDD_LISTBUILDER_DIALOG,
    "Tamberlo",
    "MS Sans Serif",
    8,
    {0, 0, 246, 278},  // 238 high before our rows below
    // A fixed frame with a minimise box and a taskbar entry of its own.
    {.minimizeBox = true, .taskbarEntry = true},
    kControls,
};

}  // namespace

const framework::DialogTemplate& ListBuilderDialogTemplate() { return kListBuilderDialog; }

}  // namespace tamberlo

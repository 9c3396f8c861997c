#pragma once

// Resource and control identifiers of Tamberlo's dialogs, all in one place.

namespace tamberlo {

inline constexpr int IDR_MAINFRAME = 128;  // the application icon
inline constexpr int IDD_LISTBUILDER_DIALOG = 102;

inline constexpr int IDC_CREATE_LIST = 1028;
inline constexpr int IDC_USA_STATES = 1029;
inline constexpr int IDC_USA_CITIES = 1030;
inline constexpr int IDC_TAB = 1036;
inline constexpr int IDC_EDIT = 1088;  // the one editor of all three tabs
inline constexpr int IDC_QUOTED = 1089;
inline constexpr int IDC_BRACKETED = 1091;
inline constexpr int IDC_AFFIX_MODE = 1092;
inline constexpr int IDC_COMMON_TYPOS = 1093;
inline constexpr int IDC_ALL_TYPOS = 1094;
inline constexpr int IDC_STATUS = 1095;  // our addition: what the last Create List made
inline constexpr int IDC_EXPORT = 1096;  // our addition: opens the Export dialog
inline constexpr int IDC_PLACES = 1097;  // our addition: opens the Places dialog
// Our additions under the buttons: more kinds of typo and the keyboard.
inline constexpr int IDC_MISSING_SPACE = 1098;
inline constexpr int IDC_INSERTED_KEY = 1099;
inline constexpr int IDC_WRONG_VOWEL = 1100;
inline constexpr int IDC_KEYBOARD = 1101;

// The Export dialog, our addition.
inline constexpr int IDD_EXPORT_DIALOG = 103;

inline constexpr int IDC_EXPORT_FORMAT = 1201;
inline constexpr int IDC_EXPORT_CAMPAIGN = 1202;
inline constexpr int IDC_EXPORT_AD_GROUP = 1203;
inline constexpr int IDC_EXPORT_REMOVE_REJECTED = 1204;
inline constexpr int IDC_EXPORT_REMOVE_DUPLICATES = 1205;
inline constexpr int IDC_EXPORT_NEGATIVE = 1206;
inline constexpr int IDC_EXPORT_SAVE = 1207;
inline constexpr int IDC_EXPORT_CANCEL = 1208;
inline constexpr int IDC_EXPORT_GROUPING = 1209;
inline constexpr int IDC_EXPORT_MAX_CPC = 1210;
inline constexpr int IDC_EXPORT_FINAL_URL = 1211;
inline constexpr int IDC_EXPORT_NEGATIVES = 1212;
inline constexpr int IDC_EXPORT_PAUSED = 1213;
inline constexpr int IDC_EXPORT_LABELS = 1214;

}  // namespace tamberlo

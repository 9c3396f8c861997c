#pragma once

// The Places dialog, opened by the main dialog's "Places..." button, as data.

#include <array>
#include <string_view>

#include "framework/dialog_template.h"

namespace tamberlo {

inline constexpr int IDD_PLACES_DIALOG = 104;

inline constexpr int IDC_PLACES_COUNTRY = 1301;
inline constexpr int IDC_PLACES_KIND = 1302;
inline constexpr int IDC_PLACES_ADD = 1303;
inline constexpr int IDC_PLACES_CANCEL = 1304;

// The "Places" drop-down, in places::PlaceKind order.
inline constexpr std::array<std::string_view, 2> kPlaceKindItems = {"Regions", "Largest cities"};

// GeoNames' licence asks for the credit wherever its data is shown.
inline constexpr std::string_view kPlacesCredit =
    "Regions: ISO 3166-2 from iso-codes. Cities: GeoNames (geonames.org), CC BY 4.0.";

const framework::DialogTemplate& PlacesDialogTemplate();

}  // namespace tamberlo

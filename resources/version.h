#pragma once

// The version resource. Linux has a place only for the version number (the
// application version, the package); the string entries are kept as the
// resource gave them for whoever wants them.

#include <string_view>

namespace tamberlo {

inline constexpr std::string_view kFileVersion = "1.0.0.1";
inline constexpr std::string_view kProductVersion = "1.0.0.1";

// US English, Unicode code page.
inline constexpr std::string_view kFileVersionString = "1.0";
inline constexpr std::string_view kProductVersionString = "1.0";
inline constexpr std::string_view kComments = "none";
inline constexpr std::string_view kLegalTrademarks = "none";
inline constexpr std::string_view kPrivateBuild = "none";
inline constexpr std::string_view kSpecialBuild = "none";

}  // namespace tamberlo

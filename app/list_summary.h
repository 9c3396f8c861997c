#pragma once

// The status line under the controls after a list is made: how many keywords
// and how large, so a user can tell forty keywords from ten million.

#include <cstdint>
#include <string>
#include <string_view>

namespace tamberlo {

// How many keywords a list holds: its lines, separated by CR LF.
//   "" -> 0, "a\r\nb" -> 2
std::uint64_t CountKeywords(std::string_view listText);

// `count` keywords, in words.
//   1 -> "1 keyword", 1234 -> "1,234 keywords"
std::string KeywordsText(std::uint64_t count);

// A size in decimal units, as desktops show file sizes: bytes below 1,000,
// then KB, MB and GB of 1,000, 1,000,000 and 1,000,000,000 bytes. One decimal
// below 10 of a unit, whole numbers above; halves round up, and a figure that
// rounds to 1,000 moves on to the next unit.
//   1 -> "1 byte", 999 -> "999 bytes", 1500 -> "1.5 KB", 285965000 -> "286 MB",
//   999999 -> "1.0 MB"
std::string FormatSize(std::uint64_t bytes);

// For a list as it goes to the clipboard, lines separated by CR LF.
//   "a\r\nb" -> "2 keywords, 4 bytes on the clipboard"
std::string ListSummary(std::string_view listText);
// The same from the list's size and its number of keywords, as the build
// reports them.
//   2 keywords, 4 bytes -> "2 keywords, 4 bytes on the clipboard"
std::string ListSummary(std::uint64_t keywords, std::uint64_t bytes);

}  // namespace tamberlo

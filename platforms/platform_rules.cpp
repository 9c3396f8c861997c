#include "platforms/platform_rules.h"

#include <array>

namespace tamberlo::platforms {
namespace {

// Google Ads. Where no page could be found, the comment says so.
//
// Google Ads help, "Add keywords" (support.google.com/google-ads/answer/7476658),
// section "Use symbols with your keywords":
// - Invalid symbols: , ! @ % ^ * ( ) = { } ; ~ ` < > ? \ | give an error.
// - Ignored symbols: periods and dashes: "Fifth Ave." and "Fifth Ave" are the
//   same keyword, as are "T-rex" and "T rex" (so a dash stands for a space).
// - Ampersands and accent marks count: "sidewalk cafe" and "sidewalk café",
//   "bed & breakfast" and "bed and breakfast" are different keywords.
// - Capitals do not count: "the system does not consider differences in
//   capitalization" (Google's AdWords support, in its answer on symbols in
//   keywords quoted by pointit.com, "Google recognizes punctuation").
constexpr std::array kGoogleAdsIgnored{
    IgnoredCharacter{U'.', IgnoredAs::WordBreak},
    IgnoredCharacter{U'-', IgnoredAs::WordBreak},
};

constexpr PlatformRules kGoogleAds{
    .name = "Google Ads",
    // Google Ads API reference, KeywordInfo.text: "at most 80 characters and
    // 10 words" (KeywordPlanAdGroupKeywordError KEYWORD_TEXT_TOO_LONG,
    // KEYWORD_HAS_TOO_MANY_WORDS).
    .maxKeywordCharacters = 80,
    .maxKeywordWords = 10,
    // Google Ads API "System limits" (developers.google.com/google-ads/api/
    // docs/best-practices/system-limits): campaign name 256 characters
    // (StringLengthError.TOO_LONG), ad group name 256 characters
    // (AdGroupError.INVALID_ADGROUP_NAME). Campaign.name and AdGroup.name:
    // no NUL, line feed or carriage return.
    .maxCampaignNameCharacters = 256,
    .maxAdGroupNameCharacters = 256,
    // The invalid symbols above (KEYWORD_HAS_INVALID_CHARS). " [ ] are the
    // match-type notation: a text that still holds one after its own notation
    // is gone cannot be given to the platform as it is.
    .refusedCharacters = "!@%^*()={};~`<>?\\|,\"[]",
    // Google publishes no list of valid characters in its help or API
    // reference (its API team says so on the AdWords API forum, 2014: "We
    // don't have a complete list published"). The one list it has given is
    // its API team's answer on that forum (groups.google.com/g/adwords-api/c/
    // 9Yhq5e2fgGI, 2005, repeated 2010): "letters, numbers, and friends (' ',
    // '#', '$', '&', '_', '-', '"', '[', ']', '\'', '+', '.', '/', ':', and
    // '\u3000')". Numbers are read as decimal digits ("²" was refused with
    // KEYWORD_HAS_INVALID_CHARS, same forum, 2014); accent marks count as
    // letters (the help page above).
    .onlyListedCharacters = true,
    .listedCharacters = U" #$&_-\"[]'+./:\u3000",
    // The two spaces of that list; any other white space is outside it.
    .wordSeparators = U" \u3000",
    // Google Ads API KeywordPlanAdGroupKeywordError NEW_BMM_KEYWORDS_NOT_ALLOWED:
    // new broad match modifier keywords are not allowed (retired in 2021).
    .refusesBroadMatchModifier = true,
    // No page names a Unicode normalization. Canonically equivalent texts
    // (composed and decomposed "é") are the same text, so NFC; compatibility
    // forms (full-width Latin, half-width katakana) are not documented as
    // the same and stay apart.
    .normalization = Normalization::Nfc,
    .ignoredCharacters = kGoogleAdsIgnored,
};

// Microsoft Advertising.
//
// Microsoft Advertising help, "About duplicate keywords" (help.ads.microsoft.com
// #apex/3/en/51025, learn.microsoft.com/advertising/msa-help/
// hlp_ba_conc_normalization): "bike-repair" and "bike repair" are duplicates
// ("Bing Ads automatically removes the hyphen"), but "bikerepair" is not a
// duplicate of "bike repair"; the characters listed below are ignored, the
// apostrophe "except for 's and 't"; capitals do not count; accents are not
// removed (the current page; older versions said they were).
// The period is dropped rather than read as a space: "he.llo" and "h.e.llo"
// are normalized to "hello" (Microsoft Advertising support, Microsoft Q&A
// "Bing - Punctuation in keywords", 2016). For the others only the hyphen's
// example is given; they are read as the hyphen is.
constexpr std::array kMicrosoftIgnored{
    IgnoredCharacter{U'"', IgnoredAs::WordBreak}, IgnoredCharacter{U'&', IgnoredAs::WordBreak},
    IgnoredCharacter{U'-', IgnoredAs::WordBreak}, IgnoredCharacter{U'*', IgnoredAs::WordBreak},
    IgnoredCharacter{U'%', IgnoredAs::WordBreak}, IgnoredCharacter{U'(', IgnoredAs::WordBreak},
    IgnoredCharacter{U')', IgnoredAs::WordBreak}, IgnoredCharacter{U'[', IgnoredAs::WordBreak},
    IgnoredCharacter{U']', IgnoredAs::WordBreak}, IgnoredCharacter{U'{', IgnoredAs::WordBreak},
    IgnoredCharacter{U'}', IgnoredAs::WordBreak}, IgnoredCharacter{U'.', IgnoredAs::Nothing},
    IgnoredCharacter{U',', IgnoredAs::WordBreak}, IgnoredCharacter{U'?', IgnoredAs::WordBreak},
    IgnoredCharacter{U'/', IgnoredAs::WordBreak}, IgnoredCharacter{U'\\', IgnoredAs::WordBreak},
    IgnoredCharacter{U':', IgnoredAs::WordBreak}, IgnoredCharacter{U';', IgnoredAs::WordBreak},
    IgnoredCharacter{U'!', IgnoredAs::WordBreak}, IgnoredCharacter{U'\'', IgnoredAs::WordBreak},
    IgnoredCharacter{U'<', IgnoredAs::WordBreak}, IgnoredCharacter{U'>', IgnoredAs::WordBreak},
    IgnoredCharacter{U'+', IgnoredAs::WordBreak}, IgnoredCharacter{U'#', IgnoredAs::WordBreak},
    IgnoredCharacter{U'=', IgnoredAs::WordBreak}, IgnoredCharacter{U'|', IgnoredAs::WordBreak},
    IgnoredCharacter{U'_', IgnoredAs::WordBreak}, IgnoredCharacter{U'~', IgnoredAs::WordBreak},
    IgnoredCharacter{U'@', IgnoredAs::WordBreak}, IgnoredCharacter{U'$', IgnoredAs::WordBreak},
    IgnoredCharacter{U'^', IgnoredAs::WordBreak}, IgnoredCharacter{U'`', IgnoredAs::WordBreak},
};

constexpr PlatformRules kMicrosoftAdvertising{
    .name = "Microsoft Advertising",
    // Bulk API reference, Keyword record, Keyword field: "The text can contain
    // a maximum of 100 characters." No word limit is documented.
    .maxKeywordCharacters = 100,
    // Entity hierarchy limits (learn.microsoft.com/advertising/guides/
    // entity-hierarchy-limits): campaign name 128, ad group name 256
    // characters.
    .maxCampaignNameCharacters = 128,
    .maxAdGroupNameCharacters = 256,
    // No refused characters and no list of accepted ones are documented for
    // keywords (the Bulk and Campaign Management references give only the
    // length; CampaignServiceInvalidKeywordText says no more than "not
    // valid"). Words: the duplicate page's "bikerepair" example shows
    // spaces part words; no other separator is named, so any white space.
    .normalization = Normalization::Nfc,  // as for Google Ads: none documented
    .ignoredCharacters = kMicrosoftIgnored,
    .keepsApostropheBeforeSOrT = true,
};

}  // namespace

const PlatformRules& RulesOf(Platform platform) {
  return platform == Platform::MicrosoftAdvertising ? kMicrosoftAdvertising : kGoogleAds;
}

}  // namespace tamberlo::platforms

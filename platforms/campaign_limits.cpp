#include "platforms/campaign_limits.h"

#include <cstdio>

#include "engine/text.h"
#include "platforms/keyword_rules.h"

namespace tamberlo::platforms {
namespace {

// C0, DEL and, in UTF-8, the C1 controls U+0080..U+009F (lead byte C2).
bool HasControlCharacter(std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    if (byte < 0x20 || byte == 0x7F) return true;
    if (byte == 0xC2 && i + 1 < name.size()) {
      const auto next = static_cast<unsigned char>(name[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

std::string Shown(std::string_view name) {
  std::string shown;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\t') {
      shown += "\\t";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\r') {
      shown += "\\r";
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    } else {
      shown.push_back(c);
    }
  }
  return shown;
}

// As much of a URL as a message needs to say which one it is.
constexpr std::size_t kUrlShown = 60;

std::optional<FinalUrlFault> MicrosoftUrlFault(std::string_view url) {
  if (url.find("; ") != std::string_view::npos) return FinalUrlFault::TwoUrls;
  if (url.find_first_of("{}") != std::string_view::npos) return FinalUrlFault::Brace;
  return std::nullopt;
}

}  // namespace

std::optional<FinalUrlProblem> CheckFinalUrl(std::string_view url, std::string_view adGroup,
                                             Platform platform) {
  const bool bytes = platform == Platform::GoogleAds;
  const std::size_t limit = bytes ? kGoogleFinalUrlBytes : kMicrosoftFinalUrlCharacters;
  FinalUrlProblem problem{
      .adGroup = std::string(adGroup), .url = std::string(url), .limit = limit, .bytes = bytes};
  if (platform == Platform::MicrosoftAdvertising) {
    if (const auto fault = MicrosoftUrlFault(url)) {
      problem.fault = *fault;
      return problem;
    }
  }
  // A URL this short fits whichever way it is counted.
  if (url.size() <= limit) return std::nullopt;
  if ((bytes ? url.size() : CountCharacters(url)) <= limit) return std::nullopt;
  return problem;
}

std::string FinalUrlProblemText(const FinalUrlProblem& problem, Platform platform) {
  std::string url = problem.url.substr(0, kUrlShown);
  if (url.size() < problem.url.size()) url += "...";
  const std::string named =
      "final URL '" + Shown(url) + "' of ad group '" + Shown(problem.adGroup) + "' ";
  const std::string platformName(RulesOf(platform).name);
  switch (problem.fault) {
    case FinalUrlFault::TwoUrls:
      return named + "has \"; \", which " + platformName + " reads as the start of another URL";
    case FinalUrlFault::Brace:
      return named + "has a '{' or '}' left once {keyword}, {word} and {match} are filled, which " +
             platformName + " takes only around tags of its own";
    case FinalUrlFault::TooLong:
      break;
  }
  return named + "is longer than the " + GroupThousands(problem.limit) +
         (problem.bytes ? " bytes " : " characters ") + platformName + " accepts";
}

std::string NegativesProblemText(const NegativesProblem& problem, std::string_view campaign,
                                 Platform platform) {
  const bool inCampaign = problem.adGroup.empty();
  return (inCampaign ? "campaign '" + Shown(campaign) : "ad group '" + Shown(problem.adGroup)) +
         "' has more than the " + GroupThousands(problem.limit) + " negative keywords " +
         std::string(RulesOf(platform).name) + " accepts in " +
         (inCampaign ? "a campaign" : "an ad group");
}

std::optional<NameProblem> CheckName(NameKind kind, std::string_view name, Platform platform) {
  const PlatformRules& rules = RulesOf(platform);
  const std::size_t limit =
      kind == NameKind::Campaign ? rules.maxCampaignNameCharacters : rules.maxAdGroupNameCharacters;
  if (HasControlCharacter(name)) {
    return NameProblem{
        .kind = kind, .name = std::string(name), .limit = limit, .controlCharacter = true};
  }
  if (CountCharacters(name) > limit) {
    return NameProblem{.kind = kind, .name = std::string(name), .limit = limit};
  }
  return std::nullopt;
}

std::string NameProblemText(const NameProblem& problem, Platform platform) {
  std::string text = problem.kind == NameKind::Campaign ? "campaign name '" : "ad group name '";
  text.append(Shown(problem.name)).append("' ");
  if (problem.controlCharacter) {
    text.append("has a control character, which ")
        .append(RulesOf(platform).name)
        .append(" does not accept");
  } else {
    text.append("is longer than the ")
        .append(std::to_string(problem.limit))
        .append(" characters ")
        .append(RulesOf(platform).name)
        .append(" accepts");
  }
  return text;
}

}  // namespace tamberlo::platforms

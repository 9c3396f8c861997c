#include "engine/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/message_sink.h"
#include "tests/engine/recording_sink.h"

namespace tamberlo {
namespace {

using testing::RecordingSink;

// The one place that spells out what users see, byte for byte; every other
// test uses the constants. The odd wordings are the program's own.
TEST(MessagesTest, EveryTextIsPinnedToItsBytes) {
  const struct {
    std::string_view name;
    std::string text;
    std::string_view bytes;
  } cases[] = {
      {"no keywords", std::string(kNoKeywordsMessage), "There are no original keywords"},
      {"too many keywords", std::string(kTooManyKeywordsMessage),
       "There are too many original keywords (maximum is 120)"},
      {"too many affix words", std::string(kTooManyAffixWordsMessage),
       "There are too many original prefix/append word (maximum is 120)"},
      {"substitute line without =", SubstituteLineNoEqualsMessage("colour color"),
       "Substitute line \"colour color\" does not contain \"=\"\n\n"
       "This substitution has been ignored"},
      {"too many substitutions", std::string(kTooManySubstitutionsMessage),
       "There are too many substitutions (maximum is 120)"},
      {"too many permutations", std::string(kTooManyPermutationsMessage),
       "There are are too many possible keywords\n\nOnly 10,000 permutations are allowed"},
      {"unable to read file", std::string(kUnableToReadFileMessage), "Unable to read file: %s"},
      {"data file not UTF-8", InvalidUtf8FileMessage("/opt/x/Misspellings.text", 17),
       "Not valid UTF-8 at byte 17 of file: /opt/x/Misspellings.text"},
      {"not enough memory", std::string(kNotEnoughMemoryMessage),
       "There is not enough memory to create the list"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.text, c.bytes);
  }
}

TEST(MessagesTest, ShowErrorMessageReplacesTheFirstPercentSPlainly) {
  const struct {
    std::string_view messageTemplate;
    std::string_view argument;
    std::string expected;
  } cases[] = {
      {"file: %s", "/opt/tamberlo/Misspellings.text", "file: /opt/tamberlo/Misspellings.text"},
      // A path is data, never a format.
      {"file: %s", "/tmp/%s%d%n/", "file: /tmp/%s%d%n/"},
      {"%s and %s", "x", "x and %s"},
      {"no slot", "x", "no slot"},
      {"file: %s", "", "file: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    RecordingSink sink;
    ShowErrorMessage(c.messageTemplate, c.argument, sink);
    EXPECT_EQ(sink.messages, std::vector<std::string>{c.expected});
  }
}

}  // namespace
}  // namespace tamberlo

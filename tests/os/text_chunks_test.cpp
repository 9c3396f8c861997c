#include "os/text_chunks.h"

#include <gtest/gtest.h>

#include <string>

namespace tamberlo::os {
namespace {

std::string Latin1(std::string_view utf8) {
  std::string out;
  AppendLatin1(utf8, out);
  return out;
}

TEST(Latin1Test, ConvertsWhatLatin1HoldsAndMarksTheRest) {
  const struct {
    std::string name;
    std::string utf8;
    std::string latin1;
  } cases[] = {
      {"ASCII as it is, past the eight-byte steps", "cheap hotels in boston\r\n",
       "cheap hotels in boston\r\n"},
      {"two-byte sequences up to U+00FF", "caf\xC3\xA9 \xC2\xA0|\xC3\xBF", "caf\xE9 \xA0|\xFF"},
      {"above U+00FF", "\xC4\x80 \xE2\x82\xAC \xF0\x9F\x98\x80", "? ? ?"},
      {"overlong forms", "\xC0\xAF \xE0\x80\xAF", "?? ?"},
      {"stray continuation bytes",
       "a\x80\x80"
       "b",
       "a??b"},
      {"a sequence cut short",
       "a\xC3"
       "b\xE2\x82",
       "a?b?"},
      {"bytes that never lead", "\xF5\xFF", "??"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Latin1(c.utf8), c.latin1);
  }
}

// However the text is cut into chunks, the chunks convert to what the whole
// text converts to: no sequence is split between two of them.
TEST(Latin1Test, ChunksConvertAsTheWholeText) {
  std::string text;
  for (int i = 0; i < 40; ++i) {
    text += "caf\xC3\xA9 \xE2\x82\xAC\xF0\x9F\x98\x80 x";
    text += i % 3 == 0 ? "\x80\x80\x80\x80\x80" : "\xC3";
  }
  const std::string whole = Latin1(text);
  for (std::size_t max = 4; max <= 40; ++max) {
    SCOPED_TRACE(max);
    std::string chunked;
    for (std::size_t from = 0; from < text.size();) {
      const std::size_t end = Latin1ChunkEnd(text, from, max);
      ASSERT_GT(end, from);
      ASSERT_LE(end - from, max);
      AppendLatin1(std::string_view(text).substr(from, end - from), chunked);
      from = end;
    }
    EXPECT_EQ(chunked, whole);
  }
}

// A transfer in chunks, as the clipboard sends it: every chunk within the
// limit, the chunks together the text (or its Latin-1), then empty chunks.
TEST(Latin1Test, NextTextChunkWalksTheWholeTextThenStops) {
  const std::string text = "caf\xC3\xA9 \xE2\x82\xAC\xF0\x9F\x98\x80 h\xC3\xB4tel\r\n";
  for (const bool latin1 : {false, true}) {
    for (const std::size_t max : {std::size_t{4}, std::size_t{5}, text.size(), text.size() + 9}) {
      SCOPED_TRACE(testing::Message() << "latin1 " << latin1 << ", max " << max);
      std::string sent;
      std::string scratch;
      std::size_t offset = 0;
      while (offset < text.size()) {
        const std::size_t before = offset;
        const std::string_view chunk = NextTextChunk(text, latin1, max, offset, scratch);
        ASSERT_GT(offset, before);
        ASSERT_LE(offset - before, max);
        sent.append(chunk);
      }
      EXPECT_EQ(sent, latin1 ? Latin1(text) : text);
      EXPECT_EQ(NextTextChunk(text, latin1, max, offset, scratch), "");
      EXPECT_EQ(offset, text.size());
    }
  }
}

}  // namespace
}  // namespace tamberlo::os

#pragma once

// The list engine: three input texts and the options in, the finished keyword
// list out. Standard C++ only; hosts talk to it through BuildList and a
// MessageSink.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/affix_mode.h"
#include "engine/line_origin.h"
#include "engine/list_storage.h"
#include "engine/message_sink.h"
#include "engine/text.h"
#include "engine/typo_options.h"

namespace tamberlo {

// Everything one build needs. Texts are UTF-8; lines may end in CR LF or LF.
struct ListRequest {
  std::string keywordsText{};       // "Original keywords" tab
  std::string affixText{};          // "Prefix/Append" tab
  std::string substitutionsText{};  // "Substitute" tab
  // Word groups to mix instead of the keywords and affix words, in order:
  // one line per choice of one word from each group (see word_groups.h).
  // Empty for the classic build, which then runs exactly as without them.
  // A build from groups gives no line origins, whatever withOrigins says.
  std::vector<std::string> groupTexts{};
  AffixMode affixMode = PrefixAndAppend;
  bool quoted = false;       // "Add quoted (phrase match) keywords"
  bool bracketed = false;    // "Add bracketed (exact match) keywords"
  bool commonTypos = false;  // "Add common typos and misspellings"
  bool allTypos = false;     // "Add all typos (generates a massive list)"
  // More kinds of typo, each on its own (tamberlo-cli --typos); the pass runs
  // when any is chosen, with the classic four too when allTypos is set.
  TypoKinds typoKinds{};
  // The keyboard of the neighbouring-key kinds; US QWERTY is the classic one.
  KeyboardLayout keyboard = KeyboardLayout::UsQwerty;
  // Directory holding "Misspellings.text", ending in "/", or empty.
  std::string programDirectory{};
  // Where the finished list goes: storage of the host's, whose refusal stops
  // the build with the out-of-memory message before the list is made (where
  // an overcommitting system would kill the process later instead); or, when
  // null, `listText`, on the heap, within `memoryBudget`.
  ListStorage* storage = nullptr;
  // Bytes the build may hold beside the list (the data file, a word mix)
  // and, with no storage, the finished list too; 0 for no limit.
  std::size_t memoryBudget = 0;
  // Called once the inputs have passed every check, just before the list is
  // made. A host holding an earlier list frees it here: a stopped build then
  // leaves that list where it was, and a build that goes on never holds both.
  std::function<void()> beforeListIsMade{};
  // The line break between the lines of the list: CR LF, as the clipboard
  // has it, or LF, for Unix text files; none after the last line either way.
  // An LF list is the CR LF list with each CR LF pair made LF, on every path.
  LineBreak lineBreak = LineBreak::CrLf;
  // Set to have the build say where each line comes from (BuildOutcome::
  // origins: a few bytes a working line, none per typo or block line); a
  // build that does not ask pays nothing for it.
  bool withOrigins = false;
};

// When `created` is false the build was stopped, every reason has already
// been shown through the sink, and `listText` is empty.
struct BuildOutcome {
  bool created = false;
  // The request's line break between lines (CR LF by default), none after
  // the last; empty when the request gave
  // storage, which then holds the list's `listBytes` bytes.
  std::string listText{};
  std::size_t listBytes = 0;
  std::uint64_t keywordCount = 0;  // the list's lines
  // With ListRequest::withOrigins: one entry per line of the list, and the
  // seeds and affix words (trimmed, as parsed) that the entries index.
  LineOrigins origins{};
  std::vector<std::string> seeds{};
  std::vector<std::string> affixWords{};
};

// Runs parse, combine, typo pass, decoration and the final trim.
//   keywords "a\r\nb", nothing else  ->  {true, "a\r\nb"}
//   the same with quoted and bracketed
//       ->  {true, "a\r\nb\r\n\"a\"\r\n\"b\"\r\n[a]\r\n[b]"}
//   the same with LineBreak::Lf  ->  {true, "a\nb\n\"a\"\n\"b\"\n[a]\n[b]"}
// Never throws: running out of memory shows a message and stops the build.
//
// Threads: a build keeps no state between calls and shares none with another
// build, so builds may run at once on several threads, each with a request
// and a sink of its own. The sink and `beforeListIsMade` are called on the
// thread that called BuildList, before it returns.
BuildOutcome BuildList(const ListRequest& request, MessageSink& sink);

}  // namespace tamberlo

// BuildList on arbitrary texts and options, checked against a model of the
// pipeline written as plainly as its rules read: literal line splitting,
// parsing, nested-loop combination, the literal typo and misspelling loops,
// and decoration by search and replace. Any difference in the list or in the
// messages is a crash.
//
// Input: one byte of options, then keywords, affix words, substitutions and
// the data file's bytes, separated by 0x1F. Without a fourth separator there
// is no data file at all. A fifth field chooses more typo kinds and the
// keyboard: its first byte the kinds, its second the layout (modulo 5).
//   options bits 0-1 mode, 2 quoted, 3 bracketed, 4 common typos, 5 all typos,
//                6 LF line breaks as well
//   kinds bits 0 replaced key, 1 dropped, 2 swapped, 3 doubled,
//              4 missing space, 5 inserted key, 6 wrong vowel
//
// The other kinds and keyboards are checked line by line against the
// generator's general path (duplicate table, every kind in turn), which the
// pass skips on ASCII lines; the classic pass against the literal loops.
// With LF line breaks the list is built twice: with CR LF against the model,
// and with LF against the model's list with each CR LF pair made LF, its
// keyword count that of the CR LF build.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/list_builder.h"
#include "engine/messages.h"
#include "engine/misspellings.h"
#include "engine/testing/one_shot.h"
#include "engine/typo_generator.h"
#include "engine/utf8.h"
#include "fuzz/fuzz_support.h"
#include "tests/reference/literal_misspellings.h"
#include "tests/reference/literal_typos.h"

namespace {

using tamberlo::fuzzing::RecordingSink;

constexpr std::size_t kMaxInput = 4096;
// All typos multiply every line by up to 9 variants per character, and the
// literal de-duplication is quadratic in them: only small lists get that pass.
constexpr std::size_t kMaxAllTyposInput = 256;
// Beyond these the model uses the engine's own fast passes (checked against
// the literal ones by fuzz_misspellings_diff and the unit tests), so a run
// stays fast while BuildList's joining and sizing are still checked.
constexpr std::size_t kMaxLiteralTyposList = 128;
constexpr std::size_t kMaxLiteralMisspellingWork = std::size_t{1} << 22;

constexpr std::string_view kWhitespace = " \t\n\v\f\r";
constexpr std::size_t kMaxEntries = 120;

std::string TrimRight(std::string text) {
  const std::size_t last = text.find_last_not_of(kWhitespace);
  text.erase(last == std::string::npos ? 0 : last + 1);
  return text;
}

std::string TrimLeft(std::string text) {
  text.erase(0, std::min(text.find_first_not_of(kWhitespace), text.size()));
  return text;
}

std::string Trim(std::string text) { return TrimLeft(TrimRight(std::move(text))); }

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  if (from.empty()) return text;
  std::string result;
  std::size_t at = 0;
  for (std::size_t found = text.find(from); found != std::string::npos;
       found = text.find(from, at)) {
    result.append(text, at, found - at).append(to);
    at = found + from.size();
  }
  result.append(text, at);
  return result;
}

std::vector<std::string> SplitLines(std::string_view input) {
  std::string text = Trim(std::string(input));
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  text = ReplaceAll(text, "\r\n", "\n");
  std::size_t position = 0;
  while (position < text.size()) {
    std::size_t end = text.find('\n', position);
    if (end == std::string::npos) end = text.size();
    std::string piece = Trim(text.substr(position, end - position));
    if (!piece.empty()) lines.push_back(std::move(piece));
    position = end + 1;
  }
  return lines;
}

struct Substitution {
  std::string from;
  std::string to;
};

struct Model {
  RecordingSink sink;
  bool created = false;
  std::string listText;
};

std::optional<std::vector<std::string>> ParseList(std::string_view text, std::string_view tooMany,
                                                  RecordingSink& sink) {
  std::vector<std::string> list;
  for (std::string& line : SplitLines(text)) {
    if (list.size() == kMaxEntries) {
      sink.ShowError(std::string(tooMany));
      return std::nullopt;
    }
    list.push_back(std::move(line));
  }
  return list;
}

std::optional<std::vector<Substitution>> ParseSubstitutions(std::string_view text,
                                                            RecordingSink& sink) {
  std::vector<Substitution> list;
  for (const std::string& line : SplitLines(text)) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) {
      sink.ShowError("Substitute line \"" + line +
                     "\" does not contain \"=\"\n\nThis substitution has been ignored");
      continue;
    }
    if (list.size() == kMaxEntries) {
      sink.ShowError(std::string(tamberlo::kTooManySubstitutionsMessage));
      return std::nullopt;
    }
    list.push_back({TrimRight(line.substr(0, equals)), TrimLeft(line.substr(equals + 1))});
  }
  return list;
}

std::vector<std::string> BaseLines(const std::vector<std::string>& keywords,
                                   const std::vector<std::string>& affixes,
                                   tamberlo::AffixMode mode) {
  std::vector<std::string> lines = keywords;
  if (mode != tamberlo::AppendOnly) {
    for (const std::string& affix : affixes) {
      for (const std::string& keyword : keywords) lines.push_back(affix + " " + keyword);
    }
  }
  if (mode != tamberlo::PrefixOnly) {
    for (const std::string& affix : affixes) {
      for (const std::string& keyword : keywords) lines.push_back(keyword + " " + affix);
    }
  }
  return lines;
}

std::string Decorate(const std::string& list, std::string_view open, std::string_view close) {
  std::string block =
      std::string(open) + ReplaceAll(list, "\r\n", std::string(close) + "\r\n" + std::string(open));
  block.pop_back();
  return block;
}

std::string CommonTypos(const std::string& working, const std::string& directory,
                        const std::optional<std::string_view>& dataFile, RecordingSink& sink) {
  if (!dataFile) {
    sink.ShowError("Unable to read file: " + directory + "Misspellings.text");
    return {};
  }
  const std::string_view dictionary = dataFile->substr(0, dataFile->find('\0'));
  if (dictionary.empty()) return {};
  if (const std::size_t bad = tamberlo::FindInvalidUtf8(dictionary);
      bad != std::string_view::npos) {
    sink.ShowError(tamberlo::InvalidUtf8FileMessage(directory + "Misspellings.text", bad));
    return {};
  }
  if (working.size() * dictionary.size() > kMaxLiteralMisspellingWork) {
    return tamberlo::ExpandMisspellings(working, dictionary);
  }
  return tamberlo::reference::LiteralExpandMisspellings(working, dictionary);
}

// The typo pass of kinds or a keyboard other than the classic pass's: each
// line's variants from the general generator, the lines' groups in order.
// The pass reads the working list as it reads input: lines trimmed, blank
// ones skipped (a substitution to nothing can leave a space at the end).
std::string LineByLineTypos(std::string_view working, const tamberlo::TypoOptions& options) {
  std::string typos;
  tamberlo::TypoList list;
  for (const std::string& line : SplitLines(working)) {
    tamberlo::GenerateTypos(line, list, options);
    typos += list.Text();
  }
  return typos;
}

std::string TypoPass(const tamberlo::ListRequest& request, const std::string& working) {
  const tamberlo::TypoOptions options{
      (request.allTypos ? tamberlo::kClassicTypos : tamberlo::TypoKinds{}) | request.typoKinds,
      request.keyboard};
  if (!tamberlo::IsClassic(options)) return LineByLineTypos(working, options);
  return working.size() > kMaxLiteralTyposList ? tamberlo::MakeAllTypos(working)
                                               : tamberlo::reference::LiteralMakeAllTypos(working);
}

void RunModel(const tamberlo::ListRequest& request, const std::optional<std::string_view>& dataFile,
              Model& model) {
  RecordingSink& sink = model.sink;
  if (Trim(request.keywordsText).empty()) {
    sink.ShowError(std::string(tamberlo::kNoKeywordsMessage));
    return;
  }
  const auto keywords = ParseList(request.keywordsText, tamberlo::kTooManyKeywordsMessage, sink);
  if (!keywords) return;
  const auto affixes = ParseList(request.affixText, tamberlo::kTooManyAffixWordsMessage, sink);
  if (!affixes) return;
  const auto substitutions = ParseSubstitutions(request.substitutionsText, sink);
  if (!substitutions) return;

  if ((substitutions->size() + 1) * (affixes->size() + 1) * keywords->size() >= 10'000) {
    sink.ShowError(std::string(tamberlo::kTooManyPermutationsMessage));
    return;
  }
  const std::vector<std::string> base = BaseLines(*keywords, *affixes, request.affixMode);
  std::string working;
  for (const std::string& line : base) working += line + "\r\n";
  for (const Substitution& substitution : *substitutions) {
    for (const std::string& line : base) {
      const std::string candidate = line + "\r\n";
      const std::string rewritten = ReplaceAll(candidate, substitution.from, substitution.to);
      if (rewritten != candidate) working += rewritten;
    }
  }

  if (request.allTypos || request.typoKinds.Any()) {
    working += TypoPass(request, working);
  } else if (request.commonTypos) {
    working += CommonTypos(working, request.programDirectory, dataFile, sink);
  }

  std::string result = working;
  if (request.quoted) result += Decorate(working, "\"", "\"");
  if (request.bracketed) result += Decorate(working, "[", "]");
  model.created = true;
  model.listText = TrimRight(std::move(result));
}

tamberlo::fuzzing::ScratchDirectory& ProgramDirectory() {
  static tamberlo::fuzzing::ScratchDirectory directory;
  return directory;
}

void SetTypoOptions(std::string_view field, tamberlo::ListRequest& request) {
  const auto byte = [&](std::size_t i) {
    return i < field.size() ? static_cast<unsigned char>(field[i]) : 0U;
  };
  const unsigned kinds = byte(0);
  request.typoKinds = {(kinds & 1) != 0,  (kinds & 2) != 0,  (kinds & 4) != 0, (kinds & 8) != 0,
                       (kinds & 16) != 0, (kinds & 32) != 0, (kinds & 64) != 0};
  request.keyboard = tamberlo::kKeyboardLayouts[byte(1) % tamberlo::kKeyboardLayouts.size()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > kMaxInput) return -1;
  const auto options = data[0];
  const std::vector<std::string_view> fields =
      tamberlo::fuzzing::SplitFields(tamberlo::fuzzing::AsText(data + 1, size - 1));

  tamberlo::ListRequest request;
  request.keywordsText = tamberlo::fuzzing::FieldOr(fields, 0);
  request.affixText = tamberlo::fuzzing::FieldOr(fields, 1);
  request.substitutionsText = tamberlo::fuzzing::FieldOr(fields, 2);
  request.affixMode = static_cast<tamberlo::AffixMode>(options & 3);
  request.quoted = (options & 4) != 0;
  request.bracketed = (options & 8) != 0;
  request.commonTypos = (options & 16) != 0;
  request.allTypos = (options & 32) != 0;
  if (fields.size() > 4) SetTypoOptions(fields[4], request);
  if ((request.allTypos || request.typoKinds.Any()) && size > kMaxAllTyposInput) return -1;

  const auto& directory = ProgramDirectory();
  request.programDirectory = directory.path() + "/";
  std::optional<std::string_view> dataFile;
  directory.Clear();
  if (fields.size() > 3) {
    dataFile = fields[3];
    directory.Write(tamberlo::kMisspellingsFileName, *dataFile);
  }

  Model model;
  RunModel(request, dataFile, model);

  RecordingSink sink;
  const tamberlo::BuildOutcome outcome = tamberlo::BuildList(request, sink);
  TAMBERLO_FUZZ_CHECK(outcome.created == model.created);
  TAMBERLO_FUZZ_CHECK(outcome.listText == model.listText);
  TAMBERLO_FUZZ_CHECK(sink.messages == model.sink.messages);
  if ((options & 64) == 0) return 0;

  request.lineBreak = tamberlo::LineBreak::Lf;
  RecordingSink lfSink;
  const tamberlo::BuildOutcome lf = tamberlo::BuildList(request, lfSink);
  TAMBERLO_FUZZ_CHECK(lf.created == model.created);
  TAMBERLO_FUZZ_CHECK(lf.listText == ReplaceAll(model.listText, "\r\n", "\n"));
  TAMBERLO_FUZZ_CHECK(lf.keywordCount == outcome.keywordCount);
  TAMBERLO_FUZZ_CHECK(lfSink.messages == model.sink.messages);
  return 0;
}

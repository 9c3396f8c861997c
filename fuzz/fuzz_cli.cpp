// tamberlo-cli's argument and input handling through the in-process run():
// any arguments, any standard input, any input files. Besides not crashing,
// a run must keep the exit-status contract: 1 and 2 write nothing, neither
// to standard output nor into the directory; 0 writes every file the options
// name (each one new or replaced), touches nothing else and leaves no
// temporary file; and with --lf added, standard output is the same bytes with
// each CR LF made LF and the last line ended.
//
// Input fields, separated by 0x1F: the arguments (one per line), standard
// input, then the bytes of "k.txt", "a.txt", "s.txt" and "Misspellings.text";
// a file exists only when its field is there.
//
// Every run works inside a private scratch directory: the target changes
// into it for the run, and arguments holding "/" or ".." are refused, so names
// inside it are all the CLI can reach and nothing is read or written elsewhere
// (an http:// or https:// address may hold "/": as a name it is relative).
// Because of the change of directory, give libFuzzer absolute paths
// (corpus, -artifact_prefix), as scripts/fuzz.sh does.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.h"
#include "cli/options.h"
#include "fuzz/fuzz_support.h"
#include "platforms/export.h"

namespace {

using tamberlo::fuzzing::ScratchDirectory;

constexpr std::size_t kMaxInput = 4096;
// "--al" is the shortest spelling of --all-typos; those lists grow fastest.
constexpr std::size_t kMaxAllTyposInput = 256;
constexpr std::size_t kMaxArguments = 24;
// --group mixes every line of each group with every line of the others, so a
// few hundred bytes can ask for millions of lines: runs are kept to this many
// (this many over 10 when a typo pass multiplies them further).
constexpr std::size_t kMaxGroupLines = 20'000;

constexpr std::string_view kFileNames[] = {"k.txt", "a.txt", "s.txt", "Misspellings.text"};

std::vector<std::string> Arguments(std::string_view field) {
  std::vector<std::string> args{"tamberlo-cli"};
  if (field.empty()) return args;
  for (;;) {
    const std::size_t end = field.find('\n');
    args.emplace_back(field.substr(0, end));
    if (end == std::string_view::npos) return args;
    field.remove_prefix(end + 1);
  }
}

// One directory entry as a run can change it: its inode tells a file
// replaced by rename from one left alone, even when the bytes are the same.
struct Entry {
  ino_t inode = 0;
  std::string bytes;  // "/" for a subdirectory
  bool operator==(const Entry&) const = default;
};

// Every name in the directory with what it holds.
std::map<std::string, Entry> Snapshot(const std::string& directory) {
  std::map<std::string, Entry> entries;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    struct stat status {};
    if (::lstat(entry.path().c_str(), &status) != 0) std::abort();
    Entry& recorded = entries[entry.path().filename().string()];
    recorded.inode = status.st_ino;
    if (S_ISDIR(status.st_mode)) {
      recorded.bytes = "/";
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    recorded.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return entries;
}

// The names of the files a successful run writes into the working directory:
// the list (unless it goes to standard output) and the rejected keywords.
// Options that write more files add their names here.
struct Outputs {
  std::set<std::string> names;
  std::optional<std::string> list;  // --output FILE, when it names a file
};

Outputs NamedOutputs(const std::vector<std::string>& args) {
  tamberlo::cli::Options options;
  std::ostringstream ignored;
  Outputs outputs;
  if (tamberlo::cli::ParseArguments(args, options, ignored) != tamberlo::cli::Action::kBuild) {
    return outputs;
  }
  if (options.outputFile && *options.outputFile != "-") {
    outputs.list = *options.outputFile;
    outputs.names.insert(*options.outputFile);
  }
  if (options.rejectedFile) outputs.names.insert(*options.rejectedFile);
  return outputs;
}

// An export too large for one bulk file goes on in numbered files beside the
// list: FILE-2.csv, FILE-3.csv, ... as many as were needed, from 2 on.
void AddNumberedFiles(Outputs& outputs, const std::map<std::string, Entry>& after) {
  if (!outputs.list) return;
  for (std::size_t number = 2;; ++number) {
    const std::string name = tamberlo::platforms::NumberedFileName(*outputs.list, number);
    if (!after.contains(name)) return;
    outputs.names.insert(name);
  }
}

// After a run that returned 0: each named output is new or replaced, every
// other entry is exactly as it was, and no other name (a temporary) is left.
void CheckOnlyTheOutputsChanged(const std::map<std::string, Entry>& before,
                                const std::map<std::string, Entry>& after,
                                const std::set<std::string>& outputs) {
  for (const std::string& name : outputs) {
    const auto now = after.find(name);
    TAMBERLO_FUZZ_CHECK(now != after.end());
    const auto old = before.find(name);
    TAMBERLO_FUZZ_CHECK(old == before.end() || old->second != now->second);
  }
  for (const auto& [name, entry] : before) {
    if (outputs.contains(name)) continue;
    const auto now = after.find(name);
    TAMBERLO_FUZZ_CHECK(now != after.end() && now->second == entry);
  }
  for (const auto& [name, entry] : after) {
    TAMBERLO_FUZZ_CHECK(before.contains(name) || outputs.contains(name));
  }
}

// A final URL needs its slashes; as a file name it stays a relative path
// inside the scratch directory (and names a directory that is not there).
bool IsWebAddress(std::string_view arg) {
  if (arg.starts_with("--final-url=")) arg.remove_prefix(12);
  return arg.starts_with("http://") || arg.starts_with("https://");
}

// At least as many lines as the field has: every LF or CR may end one.
std::size_t LinesBound(std::string_view text) {
  return 1 + static_cast<std::size_t>(std::count_if(text.begin(), text.end(),
                                                    [](char c) { return c == '\n' || c == '\r'; }));
}

// An upper bound on the lines the --group options mix: the product of the
// named groups' line counts, counting every "--group" even where it is some
// other option's value.
std::size_t GroupLinesBound(const std::vector<std::string>& args,
                            const std::vector<std::string_view>& fields) {
  const auto fieldNamed = [&](std::string_view name) -> std::string_view {
    if (name == "-") return tamberlo::fuzzing::FieldOr(fields, 1);
    for (std::size_t i = 0; i < std::size(kFileNames); ++i) {
      if (name == kFileNames[i]) return tamberlo::fuzzing::FieldOr(fields, i + 2);
    }
    return {};
  };
  std::size_t bound = 1;
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::string_view arg(args[i].c_str());  // getopt reads up to the first NUL
    std::string_view name;
    if (arg == "--group" && i + 1 < args.size()) {
      name = args[i + 1].c_str();
    } else if (arg.starts_with("--group=")) {
      name = arg.substr(8);
    } else {
      continue;
    }
    bound = std::min(bound * LinesBound(fieldNamed(name)), kMaxGroupLines + 1);
  }
  return bound;
}

// Runs whose list would take seconds are left out: a typo pass over more
// than a few lines, the places' hundreds of words with one, and large mixes.
bool Affordable(const std::vector<std::string>& args, const std::vector<std::string_view>& fields,
                std::size_t size) {
  bool typos = false;
  bool places = false;
  for (const std::string& arg : args) {
    // "--al" and "--t" are the shortest spellings of --all-typos and --typos.
    typos = typos || arg.starts_with("--al") || arg.starts_with("--t");
    places = places || arg.starts_with("--p");
  }
  if (typos && (size > kMaxAllTyposInput || places)) return false;
  return GroupLinesBound(args, fields) <= (typos ? kMaxGroupLines / 10 : kMaxGroupLines);
}

ScratchDirectory& Scratch() {
  static ScratchDirectory directory;
  return directory;
}

class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::string& path) {
    if (::getcwd(previous_, sizeof previous_) == nullptr || ::chdir(path.c_str()) != 0) {
      std::abort();
    }
  }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;
  ~WorkingDirectory() {
    if (::chdir(previous_) != 0) std::abort();
  }

 private:
  char previous_[4096] = {};
};

// The input files of one run, and nothing else, in the scratch directory.
void PrepareScratch(const std::vector<std::string_view>& fields) {
  const ScratchDirectory& scratch = Scratch();
  scratch.Clear();
  for (std::size_t i = 0; i < std::size(kFileNames); ++i) {
    if (i + 2 < fields.size()) scratch.Write(kFileNames[i], fields[i + 2]);
  }
}

// The same run with --lf added: whatever else was asked, what reaches
// standard output is a Unix text file, its last line ended too, and
// otherwise the same bytes. It starts from the same files: the first run's
// rejected file may have replaced an input.
void CheckLfEndsTheLastLine(const std::vector<std::string>& args,
                            const std::vector<std::string_view>& fields, const std::string& out) {
  // After "--" an added --lf would be an argument, not an option; getopt
  // sees each argument up to its first NUL.
  const auto endsOptions = [](const std::string& arg) {
    return std::string_view(arg.c_str()) == "--";
  };
  if (out.empty() || std::any_of(args.begin(), args.end(), endsOptions)) return;
  std::vector<std::string> withLf = args;
  withLf.emplace_back("--lf");
  PrepareScratch(fields);
  std::istringstream in(std::string(tamberlo::fuzzing::FieldOr(fields, 1)));
  std::ostringstream lfOut;
  std::ostringstream err;
  const WorkingDirectory inside(Scratch().path());
  const int status = tamberlo::cli::run(withLf, in, lfOut, err);
  TAMBERLO_FUZZ_CHECK(status == tamberlo::cli::kExitCreated);
  TAMBERLO_FUZZ_CHECK(!lfOut.str().empty() && lfOut.str().back() == '\n');
  std::string expected;
  for (std::size_t at = 0; at < out.size(); ++at) {
    if (out.compare(at, 2, "\r\n") != 0) expected += out[at];
  }
  if (expected.back() != '\n') expected += '\n';
  TAMBERLO_FUZZ_CHECK(lfOut.str() == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return -1;
  const std::vector<std::string_view> fields =
      tamberlo::fuzzing::SplitFields(tamberlo::fuzzing::AsText(data, size));
  const std::vector<std::string> args = Arguments(fields[0]);
  if (args.size() > kMaxArguments) return -1;
  for (const std::string& arg : args) {
    if (arg.find("..") != std::string::npos) return -1;
    if (arg.find('/') != std::string::npos && !IsWebAddress(arg)) return -1;
  }
  if (!Affordable(args, fields, size)) return -1;

  PrepareScratch(fields);
  const std::string& scratch = Scratch().path();
  const auto before = Snapshot(scratch);
  Outputs outputs;
  std::istringstream in(std::string(tamberlo::fuzzing::FieldOr(fields, 1)));
  std::ostringstream out;
  std::ostringstream err;
  int status = 0;
  {
    const WorkingDirectory inside(scratch);
    // Parsed inside the directory, as the run resolves its names there.
    outputs = NamedOutputs(args);
    status = tamberlo::cli::run(args, in, out, err);
  }

  TAMBERLO_FUZZ_CHECK(status == tamberlo::cli::kExitCreated ||
                      status == tamberlo::cli::kExitStopped || status == tamberlo::cli::kExitError);
  if (status != tamberlo::cli::kExitCreated) {
    TAMBERLO_FUZZ_CHECK(out.str().empty());
    TAMBERLO_FUZZ_CHECK(!err.str().empty());
    TAMBERLO_FUZZ_CHECK(Snapshot(scratch) == before);
  } else {
    const auto after = Snapshot(scratch);
    AddNumberedFiles(outputs, after);
    CheckOnlyTheOutputsChanged(before, after, outputs.names);
    CheckLfEndsTheLastLine(args, fields, out.str());
  }
  return 0;
}

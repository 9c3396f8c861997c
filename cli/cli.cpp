#include "cli/cli.h"

#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <istream>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/list_builder.h"
#include "engine/messages.h"
#include "engine/utf8.h"

namespace tamberlo::cli {
namespace {

constexpr std::string_view kProgram = "tamberlo-cli";
constexpr std::string_view kStandardStream = "-";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

constexpr std::string_view kUsage =
    R"(Usage: tamberlo-cli --keywords FILE [--affix FILE] [--substitutions FILE]
                    [--mode prefix|append|both] [--quoted] [--bracketed]
                    [--common-typos] [--all-typos] [--data-dir DIR]
                    [--output FILE] [--lf]
       tamberlo-cli --help | --version

Builds a keyword list for search-engine advertising from seed keywords, the
same list the Tamberlo dialog puts on the clipboard.

  --keywords FILE       seed keywords, one per line (required)
  --affix FILE          words to put before and/or after each keyword
  --substitutions FILE  substitution rules, one "find=replace" per line
  --mode MODE           where the affix words go: prefix, append or both
                        (the default)
  --quoted              add the list again in phrase-match form ("keyword")
  --bracketed           add the list again in exact-match form ([keyword])
  --common-typos        add common misspellings found in Misspellings.text
  --all-typos           add every single-keystroke typo (a massive list);
                        wins over --common-typos
  --data-dir DIR        read Misspellings.text from DIR instead of the
                        program's own directory
  --output FILE         write the list to FILE, replaced only once the whole
                        list is written (default: standard output)
  --lf                  separate lines with LF instead of CR LF
  --help                show this help and exit
  --version             show the version and exit

A FILE of "-" is standard input, for one option at most. Input files are
UTF-8; one leading byte order mark is ignored.

Exit status: 0 list created, 1 build stopped (nothing written), 2 usage,
input or output error (nothing written).
)";

struct Options {
  std::optional<std::string> keywordsFile;
  std::optional<std::string> affixFile;
  std::optional<std::string> substitutionsFile;
  AffixMode affixMode = PrefixAndAppend;
  bool quoted = false;
  bool bracketed = false;
  bool commonTypos = false;
  bool allTypos = false;
  bool lf = false;
  std::optional<std::string> dataDir;
  std::optional<std::string> outputFile;
};

enum class Action { kBuild, kHelp, kVersion, kUsageError };

// Above every character, so getopt_long can never confuse them with a short option.
enum OptionId : int {
  kOptKeywords = 256,
  kOptAffix,
  kOptSubstitutions,
  kOptMode,
  kOptQuoted,
  kOptBracketed,
  kOptCommonTypos,
  kOptAllTypos,
  kOptDataDir,
  kOptOutput,
  kOptLf,
  kOptHelp,
  kOptVersion,
};

constexpr option kLongOptions[] = {
    {"keywords", required_argument, nullptr, kOptKeywords},
    {"affix", required_argument, nullptr, kOptAffix},
    {"substitutions", required_argument, nullptr, kOptSubstitutions},
    {"mode", required_argument, nullptr, kOptMode},
    {"quoted", no_argument, nullptr, kOptQuoted},
    {"bracketed", no_argument, nullptr, kOptBracketed},
    {"common-typos", no_argument, nullptr, kOptCommonTypos},
    {"all-typos", no_argument, nullptr, kOptAllTypos},
    {"data-dir", required_argument, nullptr, kOptDataDir},
    {"output", required_argument, nullptr, kOptOutput},
    {"lf", no_argument, nullptr, kOptLf},
    {"help", no_argument, nullptr, kOptHelp},
    {"version", no_argument, nullptr, kOptVersion},
    {nullptr, 0, nullptr, 0},
};

void ReportUsageError(std::string_view problem, std::ostream& err) {
  err << kProgram << ": " << problem << "\nTry '" << kProgram << " --help' for more information.\n";
}

std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.append("'").append(text).append("'");
  return quoted;
}

std::optional<AffixMode> ParseMode(std::string_view text) {
  if (text == "prefix") return PrefixOnly;
  if (text == "append") return AppendOnly;
  if (text == "both") return PrefixAndAppend;
  return std::nullopt;
}

// The element getopt_long just complained about: a short option it names in
// optopt, or else the whole argument it stepped past.
std::string OffendingOption(const std::vector<char*>& argv) {
  if (optopt > 0 && optopt < 128) return std::string("-") + static_cast<char>(optopt);
  const auto index = static_cast<std::size_t>(optind > 0 ? optind - 1 : 0);
  return index < argv.size() && argv[index] != nullptr ? argv[index] : "";
}

// Applies one recognised option; false after reporting a bad value.
bool ApplyOption(int id, const char* value, Options& options, std::ostream& err) {
  switch (id) {
    case kOptKeywords:
      options.keywordsFile = value;
      return true;
    case kOptAffix:
      options.affixFile = value;
      return true;
    case kOptSubstitutions:
      options.substitutionsFile = value;
      return true;
    case kOptMode:
      if (const auto mode = ParseMode(value)) {
        options.affixMode = *mode;
        return true;
      }
      ReportUsageError("invalid --mode " + Quoted(value) + " (use prefix, append or both)", err);
      return false;
    case kOptQuoted:
      options.quoted = true;
      return true;
    case kOptBracketed:
      options.bracketed = true;
      return true;
    case kOptCommonTypos:
      options.commonTypos = true;
      return true;
    case kOptAllTypos:
      options.allTypos = true;
      return true;
    case kOptDataDir:
      options.dataDir = value;
      return true;
    case kOptOutput:
      options.outputFile = value;
      return true;
    case kOptLf:
      options.lf = true;
      return true;
    default:
      ReportUsageError("unexpected option", err);
      return false;
  }
}

bool ReadsStandardInput(const std::optional<std::string>& file) {
  return file && *file == kStandardStream;
}

// Checks what getopt cannot: the required option, one reader of standard
// input, no empty names.
bool CheckOptions(const Options& options, std::ostream& err) {
  if (!options.keywordsFile) {
    ReportUsageError("--keywords FILE is required", err);
    return false;
  }
  const int stdinReaders = static_cast<int>(ReadsStandardInput(options.keywordsFile)) +
                           static_cast<int>(ReadsStandardInput(options.affixFile)) +
                           static_cast<int>(ReadsStandardInput(options.substitutionsFile));
  if (stdinReaders > 1) {
    ReportUsageError("only one of --keywords, --affix and --substitutions can read \"-\"", err);
    return false;
  }
  for (const auto* file : {&options.keywordsFile, &options.affixFile, &options.substitutionsFile,
                           &options.dataDir, &options.outputFile}) {
    if (*file && (*file)->empty()) {
      ReportUsageError("a file or directory name must not be empty", err);
      return false;
    }
  }
  return true;
}

Action ParseArguments(const std::vector<std::string>& args, Options& options, std::ostream& err) {
  // getopt_long permutes its argv, so it gets pointers into a private copy.
  std::vector<std::string> storage = args;
  if (storage.empty()) storage.emplace_back(kProgram);
  std::vector<char*> argv;
  argv.reserve(storage.size() + 1);
  for (std::string& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(storage.size());

  // 0 (not 1) makes glibc reinitialise fully, so repeated in-process runs
  // start clean; opterr = 0 because our own messages go to `err`.
  optind = 0;
  opterr = 0;
  for (;;) {
    const int id = getopt_long(argc, argv.data(), ":", kLongOptions, nullptr);
    if (id == -1) break;
    if (id == kOptHelp) return Action::kHelp;
    if (id == kOptVersion) return Action::kVersion;
    if (id == ':') {
      ReportUsageError("option " + Quoted(OffendingOption(argv)) + " needs a value", err);
      return Action::kUsageError;
    }
    if (id == '?') {
      ReportUsageError("invalid option " + Quoted(OffendingOption(argv)), err);
      return Action::kUsageError;
    }
    if (!ApplyOption(id, optarg, options, err)) return Action::kUsageError;
  }
  if (optind < argc) {
    ReportUsageError("unexpected argument " + Quoted(argv[static_cast<std::size_t>(optind)]), err);
    return Action::kUsageError;
  }
  return CheckOptions(options, err) ? Action::kBuild : Action::kUsageError;
}

std::string DisplayName(std::string_view file) {
  return file == kStandardStream ? std::string("standard input") : std::string(file);
}

void ReportFileError(std::string_view what, std::string_view file, std::string_view reason,
                     std::ostream& err) {
  err << kProgram << ": " << what << ' ' << DisplayName(file) << ": " << reason << '\n';
}

// Closes the descriptor on every way out.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now and says whether that worked; close is where some file
  // systems first report a failed write.
  bool Close() {
    const int fd = std::exchange(fd_, -1);
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Reads until end of file; 0 on success, else the errno of the failure.
int ReadToEnd(int fd, std::string& text) {
  constexpr std::size_t kChunk = std::size_t{1} << 16;
  for (;;) {
    const std::size_t held = text.size();
    text.resize(held + kChunk);
    const ssize_t got = ::read(fd, text.data() + held, kChunk);
    if (got < 0) {
      text.resize(held);
      if (errno == EINTR) continue;
      return errno;
    }
    text.resize(held + static_cast<std::size_t>(got));
    if (got == 0) return 0;
  }
}

// Regular files, pipes and character devices (/dev/null) are read like cat
// would; a directory or anything else is refused up front.
std::optional<std::string> ReadNamedFile(const std::string& file, std::ostream& err) {
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    ReportFileError("cannot read", file, std::strerror(errno), err);
    return std::nullopt;
  }
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) {
    ReportFileError("cannot read", file, std::strerror(errno), err);
    return std::nullopt;
  }
  if (S_ISDIR(status.st_mode)) {
    ReportFileError("cannot read", file, std::strerror(EISDIR), err);
    return std::nullopt;
  }
  if (!S_ISREG(status.st_mode) && !S_ISFIFO(status.st_mode) && !S_ISCHR(status.st_mode)) {
    ReportFileError("cannot read", file, "not a regular file", err);
    return std::nullopt;
  }
  std::string text;
  if (S_ISREG(status.st_mode) && status.st_size > 0) {
    text.reserve(static_cast<std::size_t>(status.st_size) + 1);
  }
  if (const int error = ReadToEnd(fd.get(), text); error != 0) {
    ReportFileError("cannot read", file, std::strerror(error), err);
    return std::nullopt;
  }
  return text;
}

std::optional<std::string> ReadStream(std::istream& in, std::ostream& err) {
  std::string text;
  constexpr std::size_t kChunk = std::size_t{1} << 16;
  while (in) {
    const std::size_t held = text.size();
    text.resize(held + kChunk);
    in.read(text.data() + held, static_cast<std::streamsize>(kChunk));
    text.resize(held + static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) {
    ReportFileError("cannot read", kStandardStream, "read error", err);
    return std::nullopt;
  }
  return text;
}

// One input text: BOM dropped, UTF-8 checked. An omitted option is empty text.
std::optional<std::string> ReadInputText(const std::optional<std::string>& file, std::istream& in,
                                         std::ostream& err) {
  if (!file) return std::string();
  std::optional<std::string> text =
      *file == kStandardStream ? ReadStream(in, err) : ReadNamedFile(*file, err);
  if (!text) return std::nullopt;

  std::size_t bomSize = 0;
  if (std::string_view(*text).starts_with(kByteOrderMark)) {
    bomSize = kByteOrderMark.size();
    text->erase(0, bomSize);
  }
  if (const std::size_t bad = FindInvalidUtf8(*text); bad != std::string_view::npos) {
    // The offset counts from the start of the file, BOM included, so it
    // matches what a hex viewer shows.
    ReportFileError("invalid UTF-8 in", *file,
                    "first bad byte at offset " + std::to_string(bad + bomSize), err);
    return std::nullopt;
  }
  return text;
}

// The directory of the running executable with symlinks resolved, ending in
// "/"; empty if the kernel will not say.
std::string ExecutableDirectory() {
  std::string path(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0) return {};
    if (static_cast<std::size_t>(length) < path.size()) {
      path.resize(static_cast<std::size_t>(length));
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ProgramDirectory(const Options& options) {
  if (!options.dataDir) return ExecutableDirectory();
  std::string directory = *options.dataDir;
  if (!directory.ends_with('/')) directory.push_back('/');
  return directory;
}

class StreamSink final : public MessageSink {
 public:
  explicit StreamSink(std::ostream& err) : err_(err) {}
  void ShowError(const std::string& text) override { err_ << text << '\n' << std::flush; }

 private:
  std::ostream& err_;
};

// In place, so a list of hundreds of megabytes needs no second buffer; the
// runs between CRs move with memmove, which beats a byte loop several times.
// Only CR LF pairs are line breaks: a lone CR inside a line stays.
void UseLfLineBreaks(std::string& list) {
  char* const data = list.data();
  const std::size_t size = list.size();
  std::size_t kept = 0;
  std::size_t at = 0;
  while (at < size) {
    const void* found = std::memchr(data + at, '\r', size - at);
    const std::size_t cr =
        found == nullptr ? size : static_cast<std::size_t>(static_cast<const char*>(found) - data);
    if (kept != at) std::memmove(data + kept, data + at, cr - at);
    kept += cr - at;
    if (cr == size) break;
    const bool lineBreak = cr + 1 < size && data[cr + 1] == '\n';
    if (!lineBreak) data[kept++] = '\r';
    at = cr + 1;
  }
  list.resize(kept);
}

bool WriteToStream(std::string_view list, std::ostream& out, std::ostream& err) {
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  errno = 0;
  for (std::size_t at = 0; at < list.size() && out; at += kChunk) {
    const std::size_t count = std::min(kChunk, list.size() - at);
    out.write(list.data() + at, static_cast<std::streamsize>(count));
  }
  out.flush();
  if (out) return true;
  const int error = errno;
  err << kProgram << ": cannot write to standard output";
  if (error != 0) err << ": " << std::strerror(error);
  err << '\n';
  return false;
}

// 0 when every byte went out, else the errno of the failure.
int WriteAll(int fd, std::string_view data) {
  constexpr std::size_t kMaxWrite = std::size_t{1} << 30;
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), std::min(data.size(), kMaxWrite));
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// The temporary file beside the target, removed unless it was renamed into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  const std::string& path() const { return path_; }
  void Release() { path_.clear(); }

 private:
  std::string path_;
};

// "dir/list.txt" -> "dir/.list.txt.XXXXXX", in the target's directory so the
// rename stays on one file system and is atomic.
std::string TemporaryTemplate(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // Short enough that the suffix cannot push it past the file-name limit.
  constexpr std::size_t kMaxNameKept = 200;
  std::string name = target.substr(0, nameStart);
  name.append(".").append(target.substr(nameStart, kMaxNameKept)).append(".XXXXXX");
  return name;
}

// An existing file keeps its permissions (and owner, where we may); a new
// one gets what open(2) would give it, 0666 less the umask, not mkstemp's 0600.
void CopyPermissions(int fd, const std::string& target) {
  struct stat status {};
  if (::stat(target.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
    if (status.st_uid != ::geteuid() || status.st_gid != ::getegid()) {
      // Best effort: only root may give a file away.
      [[maybe_unused]] const int ignored = ::fchown(fd, status.st_uid, status.st_gid);
    }
    ::fchmod(fd, status.st_mode & 0777);
    return;
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
}

bool WriteToFile(std::string_view list, const std::string& target, std::ostream& err) {
  std::string pattern = TemporaryTemplate(target);
  FileDescriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
  if (fd.get() < 0) {
    ReportFileError("cannot write", target, std::strerror(errno), err);
    return false;
  }
  TemporaryFile temporary(pattern);
  CopyPermissions(fd.get(), target);

  int error = WriteAll(fd.get(), list);
  // A file system that cannot sync says EINVAL; that is no failure of ours.
  if (error == 0 && ::fsync(fd.get()) != 0 && errno != EINVAL) error = errno;
  if (error == 0 && !fd.Close()) error = errno;
  if (error == 0 && ::rename(temporary.path().c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ReportFileError("cannot write", target, std::strerror(error), err);
    return false;
  }
  temporary.Release();
  return true;
}

int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err) {
  Options options;
  switch (ParseArguments(args, options, err)) {
    case Action::kHelp:
      return WriteToStream(kUsage, out, err) ? kExitCreated : kExitError;
    case Action::kVersion:
      return WriteToStream(std::string(kProgram) + " " + TAMBERLO_VERSION + "\n", out, err)
                 ? kExitCreated
                 : kExitError;
    case Action::kUsageError:
      return kExitError;
    case Action::kBuild:
      break;
  }

  ListRequest request;
  std::optional<std::string> keywords = ReadInputText(options.keywordsFile, in, err);
  if (!keywords) return kExitError;
  std::optional<std::string> affix = ReadInputText(options.affixFile, in, err);
  if (!affix) return kExitError;
  std::optional<std::string> substitutions = ReadInputText(options.substitutionsFile, in, err);
  if (!substitutions) return kExitError;
  request.keywordsText = std::move(*keywords);
  request.affixText = std::move(*affix);
  request.substitutionsText = std::move(*substitutions);
  request.affixMode = options.affixMode;
  request.quoted = options.quoted;
  request.bracketed = options.bracketed;
  request.commonTypos = options.commonTypos;
  request.allTypos = options.allTypos;
  request.programDirectory = ProgramDirectory(options);

  StreamSink sink(err);
  BuildOutcome outcome = BuildList(std::move(request), sink);
  if (!outcome.created) return kExitStopped;

  if (options.lf) UseLfLineBreaks(outcome.listText);
  const bool written = options.outputFile && *options.outputFile != kStandardStream
                           ? WriteToFile(outcome.listText, *options.outputFile, err)
                           : WriteToStream(outcome.listText, out, err);
  return written ? kExitCreated : kExitError;
}

}  // namespace

int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err) {
  try {
    return Run(args, in, out, err);
  } catch (const std::bad_alloc&) {
    // Out of memory outside the engine (a huge input, say) ends the same way
    // as inside it: the build is stopped and nothing is written.
    err << kNotEnoughMemoryMessage << '\n';
    return kExitStopped;
  } catch (const std::exception& error) {
    err << kProgram << ": " << error.what() << '\n';
    return kExitError;
  }
}

}  // namespace tamberlo::cli

// The command-line contract through the in-process run(): options, input
// files, messages, exit statuses and the bytes written.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli.h"
#include "engine/messages.h"
#include "tamberlo_version.h"
#include "tests/cli/cli_test_support.h"

namespace tamberlo::cli_testing {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

struct ContractCase {
  const char* name = "";
  std::vector<std::string> args = {};  // "{dir}" is the row's temporary directory
  Files files = {};
  std::string stdinText = {};
  int exitCode = 0;
  std::string out = {};
  std::string err = {};  // "{dir}" expanded too
};

void CheckContract(const std::vector<ContractCase>& cases) {
  for (const ContractCase& row : cases) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    for (const auto& [name, bytes] : row.files) dir.Write(name, bytes);
    const CliResult result = RunCli(row.args, dir.path(), row.stdinText);
    EXPECT_EQ(result.exitCode, row.exitCode);
    EXPECT_EQ(result.out, row.out);
    EXPECT_EQ(result.err, Expand(row.err, dir.path()));
  }
}

const std::string kTryHelp = "Try 'tamberlo-cli --help' for more information.\n";
const std::string kUsageError = "tamberlo-cli: ";

std::string UsageError(const std::string& problem) {
  return kUsageError + problem + "\n" + kTryHelp;
}

const Files kHotel = {{"k.txt", "hotel\nmotel\n"}};

TEST(CliContract, InputsAndLineBreaks) {
  CheckContract({
      {.name = "keywords file, CR LF between lines and none after the last",
       .args = {"--keywords", "{dir}/k.txt"},
       .files = kHotel,
       .out = "hotel\r\nmotel"},
      {.name = "--lf",
       .args = {"--keywords", "{dir}/k.txt", "--lf"},
       .files = kHotel,
       .out = "hotel\nmotel\n"},
      {.name = "keywords from standard input",
       .args = {"--keywords", "-"},
       .stdinText = "a\r\nb",
       .out = "a\r\nb"},
      {.name = "affix words from standard input, mode prefix",
       .args = {"--keywords", "{dir}/k.txt", "--affix", "-", "--mode", "prefix"},
       .files = kHotel,
       .stdinText = "cheap\n",
       .out = "hotel\r\nmotel\r\ncheap hotel\r\ncheap motel"},
      {.name = "substitutions from standard input",
       .args = {"--substitutions", "-", "--keywords", "{dir}/k.txt"},
       .files = kHotel,
       .stdinText = "hotel=inn",
       .out = "hotel\r\nmotel\r\ninn"},
      {.name = "mode append",
       .args = {"--keywords=-", "--affix", "{dir}/a.txt", "--mode=append"},
       .files = {{"a.txt", "deals"}},
       .stdinText = "hotel",
       .out = "hotel\r\nhotel deals"},
      {.name = "mode defaults to both",
       .args = {"--keywords", "-", "--affix", "{dir}/a.txt"},
       .files = {{"a.txt", "deals"}},
       .stdinText = "hotel",
       .out = "hotel\r\ndeals hotel\r\nhotel deals"},
      {.name = "empty files are empty texts",
       .args = {"--keywords", "-", "--affix", "{dir}/a.txt", "--substitutions", "/dev/null"},
       .files = {{"a.txt", ""}},
       .stdinText = "hotel",
       .out = "hotel"},
      {.name = "one leading BOM is removed from every file",
       .args = {"--keywords", "{dir}/k.txt", "--affix", "-", "--mode", "append"},
       .files = {{"k.txt", "\xEF\xBB\xBFhotel"}},
       .stdinText = "\xEF\xBB\xBF\xEF\xBB\xBF"
                    "deals",
       .out = "hotel\r\nhotel \xEF\xBB\xBF"
              "deals"},
      {.name = "--output - is standard output",
       .args = {"--keywords", "-", "--output", "-"},
       .stdinText = "a",
       .out = "a"},
  });
}

// The file named, nothing written, the engine never runs.
TEST(CliContract, InputErrors) {
  CheckContract({
      {.name = "missing file",
       .args = {"--keywords", "{dir}/none.txt"},
       .exitCode = 2,
       .err = "tamberlo-cli: cannot read {dir}/none.txt: No such file or directory\n"},
      {.name = "directory as input",
       .args = {"--keywords", "{dir}"},
       .exitCode = 2,
       .err = "tamberlo-cli: cannot read {dir}: Is a directory\n"},
      {.name = "truncated sequence at the end",
       .args = {"--keywords", "{dir}/k.txt"},
       .files = {{"k.txt", "ok\ncaf\xC3"}},
       .exitCode = 2,
       .err = "tamberlo-cli: cannot read {dir}/k.txt: not valid UTF-8 at byte 6\n"},
      {.name = "offset counts the BOM",
       .args = {"--keywords", "{dir}/k.txt"},
       .files = {{"k.txt", "\xEF\xBB\xBFhot\xFF"}},
       .exitCode = 2,
       .err = "tamberlo-cli: cannot read {dir}/k.txt: not valid UTF-8 at byte 6\n"},
      {.name = "overlong form in the affix file",
       .args = {"--keywords", "{dir}/k.txt", "--affix", "{dir}/a.txt"},
       .files = {{"k.txt", "hotel"}, {"a.txt", "\xC0\xAF"}},
       .exitCode = 2,
       .err = "tamberlo-cli: cannot read {dir}/a.txt: not valid UTF-8 at byte 0\n"},
      {.name = "surrogate on standard input",
       .args = {"--keywords", "{dir}/k.txt", "--substitutions", "-"},
       .files = kHotel,
       .stdinText = "a=\xED\xA0\x80",
       .exitCode = 2,
       .err = "tamberlo-cli: cannot read standard input: not valid UTF-8 at byte 2\n"},
      {.name = "above U+10FFFF",
       .args = {"--keywords", "-"},
       .stdinText = "\xF4\x90\x80\x80",
       .exitCode = 2,
       .err = "tamberlo-cli: cannot read standard input: not valid UTF-8 at byte 0\n"},
      {.name = "keywords are read first",
       .args = {"--affix", "{dir}/none.txt", "--keywords", "{dir}/k.txt"},
       .files = {{"k.txt", "\x80"}},
       .exitCode = 2,
       .err = "tamberlo-cli: cannot read {dir}/k.txt: not valid UTF-8 at byte 0\n"},
  });
}

TEST(CliContract, UsageErrors) {
  CheckContract({
      {.name = "no arguments",
       .args = {},
       .exitCode = 2,
       .err = UsageError("--keywords FILE is required")},
      {.name = "two options read standard input",
       .args = {"--keywords", "-", "--affix", "-"},
       .exitCode = 2,
       .err = UsageError("only one of --keywords, --affix and --substitutions can read \"-\"")},
      {.name = "unknown option",
       .args = {"--keywords", "-", "--colour"},
       .exitCode = 2,
       .err = UsageError("invalid option '--colour'")},
      {.name = "ambiguous abbreviation",
       .args = {"--a", "x"},
       .exitCode = 2,
       .err = UsageError("invalid option '--a'")},
      {.name = "value for a flag",
       .args = {"--keywords", "-", "--quoted=yes"},
       .exitCode = 2,
       .err = UsageError("invalid option '--quoted=yes'")},
      {.name = "short option",
       .args = {"-k", "x"},
       .exitCode = 2,
       .err = UsageError("invalid option '-k'")},
      {.name = "missing value",
       .args = {"--keywords"},
       .exitCode = 2,
       .err = UsageError("option '--keywords' needs a value")},
      {.name = "bad mode",
       .args = {"--keywords", "-", "--mode", "Prefix"},
       .exitCode = 2,
       .err = UsageError("invalid --mode 'Prefix' (use prefix, append or both)")},
      {.name = "stray argument",
       .args = {"--keywords", "-", "keywords.txt"},
       .exitCode = 2,
       .err = UsageError("unexpected argument 'keywords.txt'")},
      {.name = "empty directory name",
       .args = {"--keywords", "-", "--data-dir", ""},
       .exitCode = 2,
       .err = UsageError("a file or directory name must not be empty")},
      // Help and version win wherever they stand, even over errors after them.
      {.name = "version",
       .args = {"--version", "--bogus"},
       .out = "tamberlo-cli " + std::string(kVersion) + "\n"},
  });
}

// Exact text and a newline each, in order.
TEST(CliContract, EngineMessages) {
  const std::string noKeywords = std::string(kNoKeywordsMessage) + "\n";
  CheckContract({
      {.name = "messages shown and the list still created",
       .args = {"--keywords", "-", "--substitutions", "{dir}/s.txt"},
       .files = {{"s.txt", "colour color\nhotel=inn\nx y\n"}},
       .stdinText = "hotel",
       .out = "hotel\r\ninn",
       .err = SubstituteLineNoEqualsMessage("colour color") + "\n" +
              SubstituteLineNoEqualsMessage("x y") + "\n"},
      {.name = "stopped build writes nothing",
       .args = {"--keywords", "-"},
       .stdinText = " \r\n\t\n",
       .exitCode = 1,
       .err = noKeywords},
      {.name = "--data-dir gets its slash",
       .args = {"--keywords", "-", "--common-typos", "--data-dir", "{dir}/data"},
       .stdinText = "hotel",
       .out = "hotel",
       .err = "Unable to read file: {dir}/data/Misspellings.text\n"},
      {.name = "--data-dir keeps its slash",
       .args = {"--keywords", "-", "--common-typos", "--data-dir", "{dir}/data/"},
       .stdinText = "hotel",
       .out = "hotel",
       .err = "Unable to read file: {dir}/data/Misspellings.text\n"},
      {.name = "--data-dir is read",
       .args = {"--keywords", "-", "--common-typos", "--data-dir", "{dir}"},
       .files = {{"Misspellings.text", "\r\nhotle->hotel\r\n"}},
       .stdinText = "hotel",
       .out = "hotel\r\nhotle"},
  });
}

// The data file is checked like the inputs, but a bad one only costs the
// misspellings: the message names it and the byte, and the list is created.
TEST(CliContract, DataFileThatIsNotUtf8) {
  const std::vector<std::string> args = {"--keywords", "-", "--common-typos", "--data-dir",
                                         "{dir}"};
  CheckContract({
      {.name = "Latin-1",
       .args = args,
       .files = {{"Misspellings.text", "\r\nhotel->h\xF4tel\r\n"}},
       .stdinText = "hotel",
       .out = "hotel",
       .err = InvalidUtf8FileMessage("{dir}/Misspellings.text", 10) + "\n"},
      {.name = "NUL ends the file before the bad bytes",
       .args = args,
       .files = {{"Misspellings.text", std::string("\r\nhotel->hotle\r\n\0h\xF4tel\r\n", 24)}},
       .stdinText = "hotel",
       .out = "hotel\r\nhotle"},
      {.name = "valid",
       .args = args,
       .files = {{"Misspellings.text", "\r\nhotel->h\xC3\xB4tel\r\n"}},
       .stdinText = "hotel",
       .out = "hotel\r\nh\xC3\xB4tel"},
  });
}

TEST(CliContract, FormerBugs) {
  CheckContract({
      // A lone CR (old Mac text) is a line break, as the dialog's editor makes it.
      {.name = "lone CR between keywords",
       .args = {"--keywords", "-", "--affix", "{dir}/a.txt", "--mode", "prefix"},
       .files = {{"a.txt", "cheap"}},
       .stdinText = "hotel\rmotel",
       .out = "hotel\r\nmotel\r\ncheap hotel\r\ncheap motel"},
      {.name = "lone CR in the affix and substitution files",
       .args = {"--keywords", "{dir}/k.txt", "--affix", "{dir}/a.txt", "--substitutions",
                "{dir}/s.txt", "--mode", "append"},
       .files = {{"k.txt", "hotel"}, {"a.txt", "deals\rrooms\r"}, {"s.txt", "hotel=inn\rx=y"}},
       .out = "hotel\r\nhotel deals\r\nhotel rooms\r\ninn\r\ninn deals\r\ninn rooms"},
      {.name = "a bad byte after separators: the offset counts the bytes as read",
       .args = {"--keywords", "-"},
       .stdinText = "em\xE2\x80\x94"
                    "dash\xE2\x80\xA8next\xE2\x80\xA9\xE2\x80\xA9last\xE2\x80",
       .exitCode = 2,
       .err = "tamberlo-cli: cannot read standard input: not valid UTF-8 at byte 26\n"},
      {.name = "line and paragraph separators between keywords",
       .args = {"--keywords", "-"},
       .stdinText = "em\xE2\x80\x94"
                    "dash\xE2\x80\xA8next\xE2\x80\xA9\xE2\x80\xA9last\xE2\x80\xA8",
       .out = "em\xE2\x80\x94"
              "dash\r\nnext\r\nlast"},
      {.name = "--lf: lone CRs are line breaks too",
       .args = {"--keywords", "-", "--lf", "--quoted"},
       .stdinText = "a\rb\r\nc",
       .out = "a\nb\nc\n\"a\"\n\"b\"\n\"c\"\n"},
      // --lf makes a Unix text file: the last line ends too.
      {.name = "--lf ends the last line",
       .args = {"--keywords", "-", "--lf"},
       .stdinText = "hotel",
       .out = "hotel\n"},
      // Bytes that are not text stop at the first bad one.
      {.name = "random bytes",
       .args = {"--keywords", "-"},
       .stdinText = "\x9E\x13\xFF\x00\xC3",
       .exitCode = 2,
       .err = "tamberlo-cli: cannot read standard input: not valid UTF-8 at byte 0\n"},
  });
}

TEST(CliContract, HelpPrintsTheUsageToStandardOutput) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, std::vector<std::string>{"--quoted", "--help", "-x"},
        std::vector<std::string>{"--he"}}) {
    SCOPED_TRACE(args.front());
    const CliResult result = RunCli(args, "");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.out.starts_with(
        "Usage: tamberlo-cli --keywords FILE [--affix FILE] [--substitutions FILE]\n"))
        << result.out;
    EXPECT_EQ(result.err, "");
  }
}

TEST(CliContract, RepeatedRunsInOneProcessStartClean) {
  TempDir dir;
  dir.Write("k.txt", "hotel");
  // The first run stops inside a cluster of short options, where getopt
  // keeps a pointer into that run's arguments; the second must not resume there.
  EXPECT_EQ(RunCli({"--keywords", "-", "-xq", "--quoted"}, dir.path()).exitCode, 2);
  const CliResult again = RunCli({"--keywords", "{dir}/k.txt"}, dir.path());
  EXPECT_EQ(again.exitCode, 0);
  EXPECT_EQ(again.out, "hotel");
  EXPECT_EQ(again.err, "");
}

// A stream that refuses every byte, as standard output does on a full disk.
class FailingBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(CliContract, FailedWriteToStandardOutputIsAnError) {
  FailingBuffer buffer;
  std::ostream out(&buffer);
  std::istringstream in("hotel");
  std::ostringstream err;
  EXPECT_EQ(cli::run({"tamberlo-cli", "--keywords", "-"}, in, out, err), cli::kExitError);
  EXPECT_TRUE(err.str().starts_with("tamberlo-cli: cannot write to standard output")) << err.str();
}

// A stream that fails on reading, as a disk that reports EIO does.
class UnreadableBuffer : public std::streambuf {
 protected:
  int_type underflow() override { throw std::ios_base::failure("read error"); }
};

TEST(CliContract, ReadErrorOnStandardInputIsAnInputError) {
  UnreadableBuffer buffer;
  std::istream in(&buffer);
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(cli::run({"tamberlo-cli", "--keywords", "-"}, in, out, err), cli::kExitError);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "tamberlo-cli: cannot read standard input: Input/output error\n");
}

// The list file appears only once complete, with the permissions a normal
// new file gets, and nothing else is ever left beside it.
class CliOutputFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("k.txt", "hotel\nmotel");
    previousMask_ = ::umask(027);
  }
  void TearDown() override { ::umask(previousMask_); }

  CliResult Run(std::vector<std::string> extra, std::string keywords = "{dir}/k.txt") {
    std::vector<std::string> args{"--keywords", std::move(keywords), "--output", "{dir}/list.txt"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunCli(args, dir_.path());
  }
  std::string List() const { return dir_.File("list.txt"); }

  TempDir dir_;
  mode_t previousMask_ = 0;
};

TEST_F(CliOutputFile, NewFileGetsTheListAndUmaskPermissions) {
  const CliResult result = Run({"--lf"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadBytes(List()), "hotel\nmotel\n");
  EXPECT_EQ(PermissionBits(List()), 0640U);
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"k.txt", "list.txt"}));
}

// An export's file has room set aside for about the list's size before it
// is written: it ends where its bytes end, shorter or longer than that.
TEST_F(CliOutputFile, AnExportsFileHoldsJustItsBytes) {
  dir_.Write("k.txt", "hotel\nHotel\nmotel");
  const std::pair<std::vector<std::string>, std::string_view> cases[] = {
      {{"--dedupe"}, "hotel\r\nmotel"},
      {{"--dedupe", "--lf"}, "hotel\nmotel\n"},
      {{"--negative"}, "-hotel\r\n-Hotel\r\n-motel"},
  };
  for (const auto& [extra, list] : cases) {
    SCOPED_TRACE(extra.back());
    EXPECT_EQ(Run(extra).exitCode, 0);
    EXPECT_EQ(ReadBytes(List()), list);
  }
}

TEST_F(CliOutputFile, ExistingFileIsReplacedAndKeepsItsMode) {
  dir_.Write("list.txt", "an older and longer list");
  ASSERT_EQ(::chmod(List().c_str(), 0604), 0);
  EXPECT_EQ(Run({}).exitCode, 0);
  EXPECT_EQ(ReadBytes(List()), "hotel\r\nmotel");
  EXPECT_EQ(PermissionBits(List()), 0604U);
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"k.txt", "list.txt"}));
}

// A link of the user's own is followed: the file it leads to gets the list.
// One that another user planted is replaced, and what it pointed to stays.
TEST_F(CliOutputFile, OwnSymlinkIsFollowedAndAPlantedOneReplaced) {
  struct Row {
    const char* name;
    bool planted;
  };
  for (const Row& row : {Row{"own link", false}, Row{"planted link", true}}) {
    SCOPED_TRACE(row.name);
    if (row.planted && ::geteuid() != 0) {
      std::cout << "planted link skipped: only root can give a link to another user\n";
      continue;
    }
    const TempDir dir;
    dir.Write("k.txt", "hotel\nmotel");
    dir.Write("elsewhere.txt", "someone else's list");
    const std::string list = dir.File("list.txt");
    ASSERT_EQ(::symlink("elsewhere.txt", list.c_str()), 0);
    if (row.planted) {
      ASSERT_EQ(::lchown(list.c_str(), 65534, 65534), 0);
    }
    EXPECT_EQ(
        RunCli({"--keywords", "{dir}/k.txt", "--output", "{dir}/list.txt"}, dir.path()).exitCode,
        0);
    struct stat status {};
    ASSERT_EQ(::lstat(list.c_str(), &status), 0);
    EXPECT_EQ(S_ISLNK(status.st_mode), !row.planted);
    EXPECT_EQ(ReadBytes(list), "hotel\r\nmotel");
    EXPECT_EQ(ReadBytes(dir.File("elsewhere.txt")),
              row.planted ? "someone else's list" : "hotel\r\nmotel");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"elsewhere.txt", "k.txt", "list.txt"}));
  }
}

TEST_F(CliOutputFile, StoppedOrFailedBuildLeavesTheOldFile) {
  dir_.Write("list.txt", "old");
  dir_.Write("blank.txt", "\n\n");
  struct Row {
    const char* name = "";
    std::string keywords = {};
    int exitCode = 0;
  };
  for (const Row& row : {Row{.name = "stopped build", .keywords = "{dir}/blank.txt", .exitCode = 1},
                         Row{.name = "input error", .keywords = "{dir}/none.txt", .exitCode = 2}}) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Run({}, row.keywords).exitCode, row.exitCode);
    EXPECT_EQ(ReadBytes(List()), "old");
    EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"blank.txt", "k.txt", "list.txt"}));
  }
}

TEST_F(CliOutputFile, UnwritableTargetsAreErrorsNamingTheFile) {
  ASSERT_EQ(::mkdir(dir_.File("sub").c_str(), 0755), 0);
  struct Row {
    const char* target;
    const char* err;
  };
  for (const Row& row : {
           Row{"{dir}/missing/list.txt",
               "tamberlo-cli: cannot write {dir}/missing/list.txt: No such file or directory\n"},
           Row{"{dir}/sub", "tamberlo-cli: cannot write {dir}/sub: Is a directory\n"},
           Row{"{dir}/sub/", "tamberlo-cli: cannot write {dir}/sub/: Is a directory\n"},
           Row{"{dir}/k.txt/list.txt",
               "tamberlo-cli: cannot write {dir}/k.txt/list.txt: Not a directory\n"},
       }) {
    SCOPED_TRACE(row.target);
    const CliResult result =
        RunCli({"--keywords", "{dir}/k.txt", "--output", row.target}, dir_.path());
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, Expand(row.err, dir_.path()));
    EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"k.txt", "sub"}));
    EXPECT_TRUE(std::filesystem::is_empty(dir_.File("sub")));
  }
}

}  // namespace
}  // namespace tamberlo::cli_testing

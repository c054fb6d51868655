/*
 * Feeds tables of inputs to vanixc's command-line parser, its refusal of paths that name a device
 * or a root, and its wildcard matcher. ParseCliArguments returns one CliParse that holds either
 * the options read or an error text, so the good tables check ok() before they look at options,
 * and the error table compares the text itself. RefusedPathReason and WildcardMatch are called
 * directly, without a parse. The rows share no state, so their order in a table does not matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/CliArguments.h"
#include "cli/Wildcard.h"

namespace vanix {
namespace {

// One accepted command line and the options it must give. Rows are filled by position, and the
// four flags are neighbours of one type: swapping two of them here still compiles and silently
// changes what each row expects.
struct GoodCase {
  std::vector<std::wstring> arguments;
  bool recursive, dryRun, quiet, verbose;
  // Empty when no -p was given, which is not the same as the number 3: "-p3" must give 3, while a
  // plain "a.txt" must give no number.
  std::optional<int> passes;
  std::vector<std::wstring> paths;
};

// In a cluster of short options, -p takes the rest of the argument as its value: "-rp1" is -r and
// then -p with "1". With nothing left in the cluster, as in "-p" "1", the next argument is the
// value.
TEST(CliArguments, ReadsEveryOption) {
  const std::vector<GoodCase> cases = {
      {{L"a.txt"}, false, false, false, false, std::nullopt, {L"a.txt"}},
      {{L"-r", L"dir"}, true, false, false, false, std::nullopt, {L"dir"}},
      {{L"--recursive", L"dir"}, true, false, false, false, std::nullopt, {L"dir"}},
      {{L"-rq", L"dir"}, true, false, true, false, std::nullopt, {L"dir"}},
      {{L"-n", L"a"}, false, true, false, false, std::nullopt, {L"a"}},
      {{L"--dry-run", L"a"}, false, true, false, false, std::nullopt, {L"a"}},
      {{L"-v", L"a"}, false, false, false, true, std::nullopt, {L"a"}},
      {{L"--quiet", L"a"}, false, false, true, false, std::nullopt, {L"a"}},
      {{L"-p", L"1", L"a"}, false, false, false, false, 1, {L"a"}},
      {{L"-p3", L"a"}, false, false, false, false, 3, {L"a"}},
      {{L"-rp1", L"a"}, true, false, false, false, 1, {L"a"}},
      {{L"--passes=1", L"a"}, false, false, false, false, 1, {L"a"}},
      {{L"--passes", L"3", L"a"}, false, false, false, false, 3, {L"a"}},
      // Options and paths in any order; "--" ends the options.
      {{L"a", L"-r", L"b"}, true, false, false, false, std::nullopt, {L"a", L"b"}},
      {{L"--", L"-r", L"--help"}, false, false, false, false, std::nullopt, {L"-r", L"--help"}},
      {{L"-q", L"--", L"-", L"x"}, false, false, true, false, std::nullopt, {L"-", L"x"}},
      // A lone "-" is a name, as is anything not starting with "-".
      {{L"-"}, false, false, false, false, std::nullopt, {L"-"}},
      {{L"C:\\x y\\é.txt"}, false, false, false, false, std::nullopt, {L"C:\\x y\\é.txt"}},
  };
  for (const GoodCase &c : cases) {
    const CliParse parse = ParseCliArguments(c.arguments);
    // Set after the parse because it carries parse.error, the one text that tells why a row failed
    // the check below.
    SCOPED_TRACE(testing::PrintToString(c.arguments.size()) + " arguments, first " + parse.error);
    // Ends the whole test at the first row that is refused, since the options of a failed parse
    // are not worth comparing. The EXPECT lines below let the other rows go on.
    ASSERT_TRUE(parse.ok());
    EXPECT_EQ(parse.options.recursive, c.recursive);
    EXPECT_EQ(parse.options.dryRun, c.dryRun);
    EXPECT_EQ(parse.options.quiet, c.quiet);
    EXPECT_EQ(parse.options.verbose, c.verbose);
    EXPECT_EQ(parse.options.passes, c.passes);
    // Compared as a list, so order counts: "a -r b" must give a, then b. After "--" even "-r" and
    // "--help" must land here as names.
    EXPECT_EQ(parse.options.paths, c.paths);
  }
}

// A long option takes its value after "=" or as the next argument; --log and --free-space are each
// tried in both spellings.
TEST(CliArguments, ValuedOptions) {
  CliParse parse = ParseCliArguments({L"--log", L"out.jsonl", L"a"});
  ASSERT_TRUE(parse.ok());
  EXPECT_EQ(parse.options.logFile, std::wstring(L"out.jsonl"));
  parse = ParseCliArguments({L"--log=C:\\l.json"});
  ASSERT_FALSE(parse.ok()); // a log and nothing to erase
  parse = ParseCliArguments({L"--log=C:\\l.json", L"a"});
  ASSERT_TRUE(parse.ok());
  EXPECT_EQ(parse.options.logFile, std::wstring(L"C:\\l.json"));
  // Unlike --log, --free-space is work of its own, so it needs no path beside it.
  parse = ParseCliArguments({L"--free-space", L"d:"});
  ASSERT_TRUE(parse.ok()) << parse.error;
  // The drive is brought to one form, a capital letter and a colon: "d:" becomes "D:", and "E:\"
  // below loses its backslash.
  EXPECT_EQ(parse.options.freeSpaceDrive, std::wstring(L"D:"));
  EXPECT_TRUE(parse.options.paths.empty());
  parse = ParseCliArguments({L"--free-space=E:\\", L"-q"});
  ASSERT_TRUE(parse.ok()) << parse.error;
  EXPECT_EQ(parse.options.freeSpaceDrive, std::wstring(L"E:"));
}

TEST(CliArguments, HelpAndVersionNeedNoPath) {
  // "/?" is help although it does not start with "-"; other arguments without a dash are read as
  // names.
  for (const wchar_t *argument : {L"-h", L"--help", L"/?", L"-?"}) {
    const CliParse parse = ParseCliArguments({argument});
    ASSERT_TRUE(parse.ok()) << parse.error;
    EXPECT_TRUE(parse.options.help);
  }
  const CliParse parse = ParseCliArguments({L"--version"});
  ASSERT_TRUE(parse.ok());
  EXPECT_TRUE(parse.options.version);
}

// Expected whole, not in part, so a change to the parser's wording must be made here too. The same
// text answers -r, -p, -n and --free-space beside --at-next-sign-in; with no path and none of
// these, "no path given" is expected instead.
constexpr char kSignInFilesOnly[] =
    "--at-next-sign-in takes files only, erased as Vanix always erases them (no -r, -n, -p or --free-space)";
// Expected both for a wrong length ("abc") and for 64 capital letters: the seal is 64 characters,
// and its hex digits are lower case.
constexpr char kNotASeal[] = "--sign-in-run takes the SHA-256 of the list that Vanix wrote";

TEST(CliArguments, TheSignInOptions) {
  CliParse parse = ParseCliArguments({L"--at-next-sign-in", L"a.txt", L"b.txt"});
  ASSERT_TRUE(parse.ok()) << parse.error;
  EXPECT_TRUE(parse.options.atNextSignIn);
  EXPECT_EQ(parse.options.paths.size(), 2u);
  // A narrow string, because the parser hands the seal on as one although the argument is wide. 64
  // hex digits are the 32 bytes of a SHA-256.
  const std::string seal(64, 'c');
  parse = ParseCliArguments({L"--sign-in-run=" + std::wstring(64, L'c')});
  ASSERT_TRUE(parse.ok()) << parse.error;
  EXPECT_EQ(parse.options.signInRun, seal);
  EXPECT_TRUE(parse.options.paths.empty());
}

// The whole message is compared, so a row also settles which complaint is made and how it names
// the option: "-rx" blames only "-x", and "--passes=7" is reported under "-p". A missing value and
// an empty one differ: "--log" at the end needs a value, "--log=" needs a file name.
TEST(CliArguments, UsageErrors) {
  const std::vector<std::pair<std::vector<std::wstring>, std::string>> cases = {
      {{}, "no path given"},
      {{L"-r"}, "no path given"},
      {{L"-x", L"a"}, "unknown option -x"},
      {{L"-rx", L"a"}, "unknown option -x"},
      {{L"--force", L"a"}, "unknown option --force"},
      {{L"-p", L"2", L"a"}, "-p takes 1 or 3 passes, not '2'"},
      {{L"-p"}, "-p needs a value"},
      {{L"--passes=7", L"a"}, "-p takes 1 or 3 passes, not '7'"},
      {{L"a", L"--log"}, "--log needs a value"},
      {{L"--log=", L"a"}, "--log needs a file name"},
      {{L"--quiet=1", L"a"}, "--quiet takes no value"},
      {{L"--free-space", L"D:\\x"}, "--free-space takes a drive letter such as D:, not 'D:\\x'"},
      {{L"--free-space", L"DD:"}, "--free-space takes a drive letter such as D:, not 'DD:'"},
      {{L"-q", L"-v", L"a"}, "-q and -v cannot be used together"},
      {{L"--at-next-sign-in"}, "no path given"},
      {{L"--at-next-sign-in", L"-r", L"d"}, kSignInFilesOnly},
      {{L"--at-next-sign-in", L"-p", L"1", L"a"}, kSignInFilesOnly},
      {{L"--at-next-sign-in", L"-n", L"a"}, kSignInFilesOnly},
      {{L"--at-next-sign-in", L"--free-space", L"D:", L"a"}, kSignInFilesOnly},
      {{L"--sign-in-run"}, "--sign-in-run needs a value"},
      {{L"--sign-in-run", L"abc"}, kNotASeal},
      {{L"--sign-in-run", std::wstring(64, L'A')}, kNotASeal},
      {{L"--sign-in-run", std::wstring(64, L'a'), L"C:\\x.txt"},
       "--sign-in-run takes no path and no other option"},
      {{L"--sign-in-run", std::wstring(64, L'a'), L"-r"}, "--sign-in-run takes no path and no other option"},
  };
  for (const auto &[arguments, error] : cases) {
    const CliParse parse = ParseCliArguments(arguments);
    EXPECT_EQ(parse.error, error);
  }
}

TEST(CliArguments, RefusesDevicesVolumesAndRoots) {
  // Judged on the text alone, with no current folder. Slashes count as backslashes ("//./C:"), and
  // a share without anything below it is a root like "D:\".
  const std::vector<std::wstring> refused = {
      L"",
      L"D:",
      L"d:",
      L"D:\\",
      L"c:/",
      L"\\\\.\\PhysicalDrive0",
      L"\\\\.\\C:",
      L"//./C:",
      L"\\\\.\\pipe\\x",
      L"\\\\?\\GLOBALROOT\\Device\\HarddiskVolumeShadowCopy1\\a.txt",
      L"\\\\?\\globalroot\\Device\\Harddisk0\\Partition1",
      L"\\\\?\\Volume{12345678-1234-1234-1234-123456789abc}\\",
      L"\\??\\C:\\a.txt",
      L"\\\\?\\C:",
      L"\\\\?\\C:\\",
      L"\\\\server\\share",
      L"\\\\server\\share\\",
      L"//server/share",
      L"\\\\?\\UNC\\server\\share\\",
  };
  // An empty reason means the path is taken. The name is narrowed character by character for the
  // message, which is enough for these plain ASCII paths.
  for (const std::wstring &path : refused)
    EXPECT_FALSE(RefusedPathReason(path).empty()) << "taken: " << std::string(path.begin(), path.end());
  // Close neighbours of the refused ones: "C:x" is a file in drive C's current folder, ".\D:" only
  // ends like a drive, and "\\?\C:\a.txt" is a file in long-path form.
  const std::vector<std::wstring> taken = {
      L"a.txt",
      L"C:\\a.txt",
      L"C:\\dir",
      L"\\\\?\\C:\\a.txt",
      L"\\\\server\\share\\a.txt",
      L"\\\\?\\UNC\\server\\share\\dir",
      L"-",
      L"C:x",
      L".\\D:",
      L"D:\\.\\x",
  };
  for (const std::wstring &path : taken)
    EXPECT_EQ(RefusedPathReason(path), "") << std::string(path.begin(), path.end());
  EXPECT_EQ(RefusedPathReason(L"D:"), "is a drive, not a file (a bare drive letter is never taken)");
  EXPECT_EQ(RefusedPathReason(L"\\\\.\\PhysicalDrive0"), "is a device or volume path, not a file");
}

// "?" stands for exactly one character, so "report?.docx" takes report1 but neither report nor
// report12, while "*" may stand for none. In the row of many a's no b ever comes, so a matcher
// that backtracks has to retry its stars over and over before it can answer no.
TEST(Wildcard, Matches) {
  struct Case {
    const wchar_t *pattern;
    const wchar_t *name;
    bool match;
  };
  const Case cases[] = {
      {L"*.tmp", L"a.tmp", true},
      {L"*.tmp", L"A.TMP", true},
      {L"*.tmp", L"a.tmpx", false}, // not as the system's own search reads it
      {L"*.htm", L"b.htmlx", false},
      {L"*.tmp", L".tmp", true},
      {L"*", L"anything", true},
      {L"report?.docx", L"report1.docx", true},
      {L"report?.docx", L"report.docx", false},
      {L"report?.docx", L"report12.docx", false},
      {L"a*b*c", L"axxbyyc", true},
      {L"a*b*c", L"axxbyy", false},
      {L"*a*a*a*a*b", L"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
      {L"??", L"é€", true},
      {L"x", L"X", true},
      {L"", L"", true},
      {L"*", L"", true},
  };
  for (const Case &c : cases)
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match)
        << std::string(c.pattern, c.pattern + std::wcslen(c.pattern));
  EXPECT_TRUE(HasWildcard(L"a*"));
  EXPECT_TRUE(HasWildcard(L"a?"));
  // Square brackets are ordinary characters in a name, not a set of choices.
  EXPECT_FALSE(HasWildcard(L"a[1]"));
}

} // namespace
} // namespace vanix

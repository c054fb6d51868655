// The real vanixc.exe under Wine: its exit code, what it writes to stdout and
// stderr (redirected to files, so read back as UTF-8) and the files it leaves.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>

#include "erase/recyclebin/RecycleBin.h"
#include "erase/run/SignInStore.h"
#include "erase/RecycleBinLayout.h"
#include "settings/SettingsStore.h"
#include "settings/PolicyFixture.h"
#include "erase/engine/EraseNames.h"
#include "shell/Handles.h"
#include "shell/RegistryKey.h"
#include "shell/WidePath.h"
#include "support/FileFixtures.h"
#include "support/SmallFileSystem.h"
#include "support/TempFolder.h"

namespace vanix {
namespace {

using test::WideExists;

// Wine maps Z: to the Unix root, so a build path such as /build/vanixc.exe becomes
// Z:\build\vanixc.exe. The path must therefore be an absolute Unix path.
std::wstring VanixcPath() {
  std::wstring path = Utf8ToWide(VANIXC_EXE);
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return L"Z:" + path;
}

// The exit code starts at a value no test expects, so a program that did not start also fails the
// exit checks.
struct Outcome {
  DWORD exit = 0xFFFFFFFF;
  std::string out;
  std::string err;
};

// A file the child's output is redirected to, read back afterwards. Files,
// not pipes: a process Wine starts for the child's first window (its desktop)
// may inherit the child's handles and keep a pipe open after the child ended.
class OutputFile {
public:
  // The handle must be inheritable or the child could not write through it. The full sharing lets
  // Text() read the file while this write handle is still open, and CREATE_ALWAYS empties what an
  // earlier run left.
  explicit OutputFile(std::wstring path) : path_(std::move(path)) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    handle_.reset(::CreateFileW(path_.c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  }
  HANDLE Handle() const { return handle_.get(); }
  std::string Text() const {
    const std::vector<std::uint8_t> bytes = test::ReadWideFile(path_);
    return std::string(bytes.begin(), bytes.end());
  }

private:
  std::wstring path_;
  FileHandle handle_;
};

// Runs a command line in `folder`; `during` is called once the process runs
// (for a Ctrl+Break). Fails the test when it does not end. `errorHandle`,
// when given, is the child's stderr instead of a file (for a console screen
// buffer).
Outcome RunCommandLine(std::wstring commandLine, const std::wstring &folder, DWORD flags = 0,
                       const std::function<void(const PROCESS_INFORMATION &)> &during = {},
                       HANDLE errorHandle = nullptr) {
  static test::TempFolder outputs;
  const OutputFile out(outputs.WidePath() + L"stdout.txt");
  const OutputFile err(outputs.WidePath() + L"stderr.txt");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = out.Handle();
  startup.hStdError = errorHandle ? errorHandle : err.Handle();
  PROCESS_INFORMATION process{};
  Outcome outcome;
  if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr, folder.c_str(),
                        &startup, &process)) {
    ADD_FAILURE() << "vanixc.exe did not start: " << ::GetLastError();
    return outcome;
  }
  const KernelHandle processHandle(process.hProcess), thread(process.hThread);
  if (during)
    during(process);
  if (::WaitForSingleObject(process.hProcess, 120000) != WAIT_OBJECT_0) {
    ::TerminateProcess(process.hProcess, 99);
    ADD_FAILURE() << "vanixc.exe did not end";
  }
  ::GetExitCodeProcess(process.hProcess, &outcome.exit);
  outcome.out = out.Text();
  outcome.err = err.Text();
  return outcome;
}

Outcome RunVanixc(const std::wstring &arguments, const std::wstring &folder, DWORD flags = 0,
                  const std::function<void(const PROCESS_INFORMATION &)> &during = {},
                  HANDLE errorHandle = nullptr) {
  return RunCommandLine(L"\"" + VanixcPath() + L"\" " + arguments, folder, flags, during, errorHandle);
}

bool Contains(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

// A drive letter that this prefix provably does not have: the cases that name
// a drive never name one that exists (C: is this prefix's, Z: the host's root).
std::wstring MissingDrive() {
  const DWORD drives = ::GetLogicalDrives();
  for (wchar_t letter = L'Y'; letter >= L'D'; --letter) {
    const std::wstring drive = std::wstring(1, letter) + L":";
    if ((drives & (1u << (letter - L'A'))) == 0 &&
        ::GetFileAttributesW((drive + L"\\").c_str()) == INVALID_FILE_ATTRIBUTES &&
        ::GetDriveTypeW((drive + L"\\").c_str()) == DRIVE_NO_ROOT_DIR)
      return drive;
  }
  return L"";
}

// A run's exit code, a part its stdout must hold ("" for any) and a part its
// stderr must hold ("" for: stderr is empty).
void ExpectOutcome(const Outcome &outcome, DWORD exit, const std::string &out, const std::string &err) {
  EXPECT_EQ(outcome.exit, exit) << outcome.err;
  if (!out.empty()) {
    EXPECT_TRUE(Contains(outcome.out, out)) << outcome.out;
  }
  if (err.empty()) {
    EXPECT_EQ(outcome.err, "");
  } else {
    EXPECT_TRUE(Contains(outcome.err, err)) << outcome.err;
  }
}

// Gives each test a temporary folder of its own and helpers that take names relative to it. Run()
// starts the program with that folder as current folder, so the same relative names work in the
// arguments.
class Vanixc : public ::testing::Test {
protected:
  // No separator is added, because the folder's path already ends with a backslash.
  std::wstring Path(const std::wstring &name) const { return dir_.WidePath() + name; }
  std::string Utf8Path(const std::wstring &name) const { return WideToUtf8(Path(name)); }
  // The default text is 15 bytes long, and the log check further down expects that number.
  void File(const std::wstring &name, const std::string &text = "secret contents") {
    test::WriteWideFileText(Path(name), text);
  }
  std::string Text(const std::wstring &name) const {
    const std::vector<std::uint8_t> bytes = test::ReadWideFile(Path(name));
    return std::string(bytes.begin(), bytes.end());
  }
  Outcome Run(const std::wstring &arguments) { return RunVanixc(arguments, dir_.WidePath()); }

  test::TempFolder dir_;
};

// Each case: files made, the arguments (relative names in the test's folder),
// and what must come of it.
struct Case {
  const char *name;
  std::vector<std::wstring> files;
  std::wstring arguments;
  DWORD exit;
  std::string out; // a part stdout must hold ("" for none)
  std::string err; // a part stderr must hold ("" for: stderr is empty)
  std::vector<std::wstring> gone;
  std::vector<std::wstring> kept; // with their contents unchanged
};

TEST_F(Vanixc, TableOfCases) {
  const std::wstring none = MissingDrive();
  ASSERT_NE(none, L"") << "every drive letter is taken";
  const std::vector<Case> cases = {
      {"one file", {L"a.txt"}, L"a.txt", 0, "1 file erased, 0 failed", "", {L"a.txt"}, {}},
      {"one pass, verbose", {L"a.txt"}, L"-v -p 1 a.txt", 0, "erased: ", "", {L"a.txt"}, {}},
      {"quiet", {L"a.txt"}, L"-q a.txt", 0, "1 file erased", "", {L"a.txt"}, {}},
      {"not found",
       {L"a.txt"},
       L"missing.txt a.txt",
       1,
       "1 file erased, 1 failed",
       "missing.txt: not found",
       {L"a.txt"},
       {}},
      {"wildcards",
       {L"a.tmp", L"B.TMP", L"c.tmpx", L"keep.txt"},
       L"*.tmp",
       0,
       "2 files erased",
       "",
       {L"a.tmp", L"B.TMP"},
       {L"c.tmpx", L"keep.txt"}},
      {"question mark",
       {L"report1.docx", L"report12.docx"},
       L"report?.docx",
       0,
       "1 file erased",
       "",
       {L"report1.docx"},
       {L"report12.docx"}},
      {"pattern that matches nothing",
       {L"keep.txt"},
       L"*.none keep.txt",
       1,
       "1 file erased",
       "*.none: no file matches",
       {L"keep.txt"},
       {}},
      {"wildcard in a folder part",
       {L"keep.txt"},
       L"d*\\keep.txt",
       2,
       "",
       "wildcards are taken in the last part",
       {},
       {L"keep.txt"}},
      {"'--' before a name with a dash",
       {L"-dash.txt"},
       L"-- -dash.txt",
       0,
       "1 file erased",
       "",
       {L"-dash.txt"},
       {}},
      {"a dash name without '--'",
       {L"-dash.txt"},
       L"-dash.txt",
       2,
       "",
       "unknown option -d",
       {},
       {L"-dash.txt"}},
      {"folder without -r",
       {L"f\\x.txt", L"a.txt"},
       L"a.txt f",
       2,
       "",
       "is a folder (-r takes folders)",
       {},
       {L"f\\x.txt", L"a.txt"}},
      {"folder with -r",
       {L"f\\x.txt", L"f\\sub\\y.txt"},
       L"-r f",
       0,
       "2 files erased, 0 failed, 2 folders removed",
       "",
       {L"f\\x.txt", L"f\\sub\\y.txt", L"f"},
       {}},
      {"dry run",
       {L"f\\x.txt", L"a.txt"},
       L"--dry-run -r f a.txt",
       0,
       "would erase: ",
       "",
       {},
       {L"f\\x.txt", L"a.txt"}},
      {"device path",
       {L"a.txt"},
       L"a.txt \\\\.\\PhysicalDrive0",
       2,
       "",
       "is a device or volume path",
       {},
       {L"a.txt"}},
      {"volume path",
       {L"a.txt"},
       L"a.txt \\\\?\\GLOBALROOT\\Device\\HarddiskVolume1\\a.txt",
       2,
       "",
       "is a device or volume path",
       {},
       {L"a.txt"}},
      {"bare drive",
       {L"a.txt"},
       L"a.txt " + none,
       2,
       "",
       "a bare drive letter is never taken",
       {},
       {L"a.txt"}},
      {"drive root",
       {L"a.txt"},
       L"-r a.txt " + none + L"\\",
       2,
       "",
       "root folder of a drive",
       {},
       {L"a.txt"}},
      {"bad passes", {L"a.txt"}, L"-p 2 a.txt", 2, "", "-p takes 1 or 3 passes", {}, {L"a.txt"}},
      {"help", {}, L"--help", 0, "Exit codes:", "", {}, {}},
      {"version", {}, L"--version", 0, "vanixc 0.", "", {}, {}},
      {"no path", {}, L"-q", 2, "", "no path given", {}, {}},
      {"free space, dry run",
       {},
       L"-n --free-space " + none,
       0,
       "would wipe the free space of " + WideToUtf8(none),
       "",
       {},
       {}},
      {"free space of no drive", {}, L"--free-space ZZ", 2, "", "--free-space takes a drive letter", {}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::wstring &name : c.files) {
      for (std::size_t slash = name.find(L'\\'); slash != std::wstring::npos;
           slash = name.find(L'\\', slash + 1))
        test::CreateWideFolder(Path(name.substr(0, slash)));
      File(name, "contents of " + WideToUtf8(name));
    }
    const Outcome outcome = Run(c.arguments);
    ExpectOutcome(outcome, c.exit, c.out, c.err);
    for (const std::wstring &name : c.gone)
      EXPECT_FALSE(WideExists(Path(name))) << WideToUtf8(name);
    for (const std::wstring &name : c.kept)
      EXPECT_EQ(Text(name), "contents of " + WideToUtf8(name));
    test::RemoveTree(dir_.WidePath());
    test::CreateWideFolder(dir_.WidePath().substr(0, dir_.WidePath().size() - 1));
  }
}

TEST_F(Vanixc, FreeSpaceOfADriveThatDoesNotExistIsNotWiped) {
  const DWORD drives = ::GetLogicalDrives();
  wchar_t letter = 0;
  for (wchar_t candidate = L'Z'; candidate >= L'D' && letter == 0; --candidate)
    if ((drives & (1u << (candidate - L'A'))) == 0)
      letter = candidate;
  ASSERT_NE(letter, 0) << "every drive letter is taken";
  const std::wstring drive = std::wstring(1, letter) + L":";
  const Outcome outcome = Run(L"--free-space " + drive);
  EXPECT_EQ(outcome.exit, 1u) << outcome.err;
  EXPECT_TRUE(Contains(outcome.err, "vanixc: " + WideToUtf8(drive) + ": no such drive\r\n")) << outcome.err;
  // No files were named: the summary speaks of the drive alone.
  EXPECT_TRUE(Contains(outcome.out, "Free space of " + WideToUtf8(drive) + " not wiped in ")) << outcome.out;
  EXPECT_FALSE(Contains(outcome.out, "files erased")) << outcome.out;
}

// The held file comes first in the arguments, which shows that its failure does not keep the next
// one from being erased.
TEST_F(Vanixc, HeldFileFailsWithItsReasonAndStaysIntact) {
  File(L"held.txt");
  File(L"free.txt");
  // Sharing for reading blocks writers and deleters but lets the test read the contents back
  // below, while the holder is still alive.
  test::FileHolder holder(Path(L"held.txt"), GENERIC_READ, FILE_SHARE_READ);
  ASSERT_TRUE(holder.Holding());
  const Outcome outcome = Run(L"held.txt free.txt");
  EXPECT_EQ(outcome.exit, 1u);
  EXPECT_TRUE(Contains(outcome.err, "vanixc: " + Utf8Path(L"held.txt") + ": in use by another program\r\n"))
      << outcome.err;
  EXPECT_TRUE(Contains(outcome.out, "1 file erased, 1 failed"));
  EXPECT_EQ(Text(L"held.txt"), "secret contents");
  EXPECT_FALSE(WideExists(Path(L"free.txt")));
}

// --recycle-bin erases what the window's Erase Recycle Bin erases: each item
// with the "$I" file that names it (a file item, a deleted folder whose
// emptied "$R" folder goes too, a "$I" whose content is gone), and leaves
// desktop.ini and another user's bin alone.
TEST_F(Vanixc, RecycleBinErasesEachItemWithTheFileThatNamesIt) {
  test::BinOnDriveC bin(CurrentUserSid());
  ASSERT_TRUE(bin.Make()) << "C:\\$Recycle.Bin exists already";
  test::WriteWideFile(bin.Mine(L"$RA1B2C3.txt"), test::Content('a', 5000));
  test::WriteWideFile(bin.Mine(L"$IA1B2C3.txt"), test::InfoFile(2, 5000, L"C:\\Users\\me\\a.txt"));
  test::CreateWideFolder(bin.Mine(L"$RF00D42"));
  test::WriteWideFile(bin.Mine(L"$RF00D42\\x.jpg"), test::Content('x', 700));
  test::WriteWideFile(bin.Mine(L"$IF00D42"), test::InfoFile(1, 700, L"C:\\Users\\me\\holiday"));
  test::WriteWideFile(bin.Mine(L"$ILONE77.txt"), test::InfoFile(2, 10, L"C:\\Users\\me\\lone.txt"));
  test::WriteWideFile(bin.Mine(L"desktop.ini"), test::Content('d', 20));
  test::WriteWideFile(bin.Other(L"$REF34GH.txt"), test::Content('o', 100));
  test::WriteWideFile(bin.Other(L"$IEF34GH.txt"), test::InfoFile(2, 100, L"C:\\Users\\other\\x.txt"));

  const Outcome outcome = Run(L"--recycle-bin -v --log bin.json");
  EXPECT_EQ(outcome.exit, 0u) << outcome.err;
  // The rows: the file item, the folder's file, the folder's "$I", the lone "$I".
  EXPECT_TRUE(Contains(outcome.out, "4 files erased, 0 failed, 1 folder removed")) << outcome.out;
  EXPECT_TRUE(Contains(outcome.out, "removed folder: " + WideToUtf8(bin.Mine(L"$RF00D42")))) << outcome.out;
  EXPECT_EQ(test::WideNames(bin.Mine()), std::vector<std::wstring>{L"desktop.ini"});
  EXPECT_EQ(test::ReadWideFile(bin.Other(L"$REF34GH.txt")), test::Content('o', 100));
  EXPECT_TRUE(WideExists(bin.Other(L"$IEF34GH.txt")));
  EXPECT_TRUE(Contains(Text(L"bin.json"), "\"result\":\"erased\"")) << Text(L"bin.json");

  // An empty bin is not an error.
  const Outcome empty = Run(L"--recycle-bin");
  EXPECT_EQ(empty.exit, 0u) << empty.err;
  EXPECT_TRUE(Contains(empty.out, "0 files erased, 0 failed")) << empty.out;
}

TEST_F(Vanixc, UnicodeNameAndLongPathReadBackAsUtf8) {
  // The last letter lies outside the 16-bit range: two UTF-16 units, but one four-byte UTF-8
  // sequence. Converting unit by unit would garble it. The spaces are why the name is quoted in
  // the arguments.
  const std::wstring name = L"\u00fcn\u00ef\u20ac \u65e5\u672c \U0001D11E.txt";
  File(name);
  // Twelve levels of 33 or 34 characters add up to 398, well past the classic limit of 260. They
  // are created one by one because a folder needs its parent first.
  std::wstring deep;
  for (int i = 0; i < 12; ++i) {
    deep += L"folder-with-a-rather-long-name-" + std::to_wstring(i) + L"\\";
    test::CreateWideFolder(Path(deep.substr(0, deep.size() - 1)));
  }
  const std::wstring longName = deep + L"long.txt";
  File(longName);
  ASSERT_GT(Path(longName).size(), 300u);
  const std::string logName = WideToUtf8(Path(L"run.jsonl"));
  // The log name is relative, so the file appears in the test's folder, where Text() finds it.
  const Outcome outcome = Run(L"-v --log run.jsonl \"" + name + L"\" \"" + longName + L"\"");
  EXPECT_EQ(outcome.exit, 0u) << outcome.err;
  EXPECT_TRUE(Contains(outcome.out, "erased: " + Utf8Path(name) + "\r\n")) << outcome.out;
  EXPECT_TRUE(Contains(outcome.out, "erased: " + Utf8Path(longName) + "\r\n"));
  EXPECT_FALSE(WideExists(Path(name)));
  EXPECT_FALSE(WideExists(Path(longName)));
  const std::string json = Text(L"run.jsonl");
  EXPECT_TRUE(Contains(json, "\"kind\":\"file\",\"result\":\"erased\",\"reason\":\"\",\"bytes\":15")) << json;
  EXPECT_TRUE(Contains(json, WideToUtf8(name))) << json;
}

TEST_F(Vanixc, LinksAreRefusedAndWhatTheyPointToStays) {
  File(L"outside.txt");
  test::CreateWideFolder(Path(L"f"));
  File(L"f\\real.txt");
  if (!test::MakeUnixSymlink(Path(L"outside.txt"), Path(L"f\\link.txt")) ||
      !test::MakeUnixSymlink(Path(L"outside.txt"), Path(L"direct-link.txt")))
    GTEST_SKIP() << "no Unix links here";
  Outcome outcome = Run(L"direct-link.txt");
  EXPECT_EQ(outcome.exit, 1u);
  EXPECT_TRUE(Contains(outcome.err, "direct-link.txt: is a link")) << outcome.err;
  // The real file goes but the refused link stays, so the folder is not empty and is kept. That
  // accounts for 1 erased, 1 failed, 0 removed and 1 kept, and the failure makes the exit code 1.
  outcome = Run(L"-r f");
  EXPECT_EQ(outcome.exit, 1u);
  EXPECT_TRUE(Contains(outcome.err, "link.txt: is a link")) << outcome.err;
  EXPECT_TRUE(Contains(outcome.err, "folder kept: not empty")) << outcome.err;
  EXPECT_TRUE(Contains(outcome.out, "1 file erased, 1 failed, 0 folders removed, 1 kept")) << outcome.out;
  EXPECT_FALSE(WideExists(Path(L"f\\real.txt")));
  EXPECT_EQ(Text(L"outside.txt"), "secret contents");
}

TEST_F(Vanixc, CtrlBreakLetsTheRunningFileFinishAndLeavesTheRest) {
  // Enough files that the run is still going when the event arrives.
  constexpr int kFiles = 400;
  test::CreateWideFolder(Path(L"many"));
  // Numbering from 1000 to 1399 keeps the names equally long, so they sort in the order they are
  // made and 1000.bin, the file watched below, comes first.
  for (int i = 0; i < kFiles; ++i)
    File(L"many\\" + std::to_wstring(1000 + i) + L".bin", std::string(64 * 1024, 'x'));
  // vanixc gets a console and a process group of its own; the test joins
  // that console to send the event to the group, as a console's Ctrl+Break.
  ::FreeConsole();
  bool sent = false;
  const Outcome outcome =
      RunVanixc(L"-r many", dir_.WidePath(), CREATE_NEW_CONSOLE | CREATE_NEW_PROCESS_GROUP,
                [&](const PROCESS_INFORMATION &process) {
                  // Once the first file is gone the run is under way.
                  for (int i = 0; i < 2000 && WideExists(Path(L"many\\1000.bin")); ++i)
                    ::Sleep(5);
                  // A process can be attached to one console at a time, which is why the test gave
                  // up its own before the run. The group's id is the child's process id because it
                  // was started as a new group. Ctrl+C is off by default in such a group, hence
                  // Ctrl+Break.
                  sent = ::AttachConsole(process.dwProcessId) &&
                         ::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, process.dwProcessId) != FALSE;
                  ::FreeConsole();
                });
  // By now the child has ended on its own and its output is of no use to this test.
  if (!sent) // Wine 8 here: joining another process's console to send the event fails
    GTEST_SKIP() << "wine: this system could not send a console control event to vanixc's process group";
  EXPECT_EQ(outcome.exit, 3u) << outcome.out << outcome.err;
  EXPECT_TRUE(Contains(outcome.out, "Stopped: ")) << outcome.out;
  // Every file left is whole: none was cut short by the stop.
  int left = 0;
  for (const std::wstring &name : test::WideNames(Path(L"many"))) {
    ++left;
    EXPECT_EQ(Text(L"many\\" + name), std::string(64 * 1024, 'x')) << WideToUtf8(name);
  }
  // Some files must be gone and some must remain; with none left the run would simply have
  // finished, with all 400 left nothing would have been under way.
  EXPECT_GT(left, 0);
  EXPECT_LT(left, kFiles);
  EXPECT_TRUE(WideExists(Path(L"many"))); // a stopped run removes no folder
}

// Files another program holds, erased at the next sign-in. Wine runs no
// RunOnce command of the user's: the test reads the registered one back and
// runs it as the sign-in would.
class VanixcAtSignIn : public Vanixc {
protected:
  void SetUp() override {
    // An installed Vanix: a portable copy writes nothing to the registry.
    const RegistryKey key = RegistryKey::OpenOrCreate(HKEY_CURRENT_USER, kUninstallKey, KEY_SET_VALUE);
    ASSERT_TRUE(key.WriteString(L"DisplayName", L"Trelvik Vanix 0.9"));
    store_ = SignInStore(GetDataFolder(VanixcPath(), kProductName));
  }
  void TearDown() override {
    ::RegDeleteKeyW(HKEY_CURRENT_USER, kUninstallKey);
    std::string ignored;
    store_.TakeList("", ignored);
    store_.TakeResults();
  }
  static constexpr wchar_t kUninstallKey[] =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TrelvikVanixcTest";
  SignInStore store_{L""};
};

TEST_F(VanixcAtSignIn, HeldFilesAreErasedAtTheSignInOnceTheirHolderLetsGo) {
  File(L"held.txt");
  File(L"released.txt");
  auto keeps = std::make_unique<test::FileHolder>(Path(L"held.txt"), GENERIC_READ, FILE_SHARE_READ);
  auto letsGo = std::make_unique<test::FileHolder>(Path(L"released.txt"), GENERIC_READ, FILE_SHARE_READ);
  ASSERT_TRUE(keeps->Holding() && letsGo->Holding());

  Outcome outcome = Run(L"--at-next-sign-in held.txt released.txt");
  ASSERT_EQ(outcome.exit, 0u) << outcome.err;
  EXPECT_TRUE(Contains(outcome.out, "2 files will be erased at the next sign-in (2 listed in all)"))
      << outcome.out;
  EXPECT_EQ(Text(L"held.txt"), "secret contents") << "nothing is touched before the sign-in";
  const std::wstring command = SignInStore::RegisteredCommand();
  ASSERT_EQ(command.rfind(L"\"" + VanixcPath() + L"\" --sign-in-run ", 0), 0u) << WideToUtf8(command);

  letsGo.reset();
  outcome = RunCommandLine(command, dir_.WidePath());
  EXPECT_EQ(outcome.exit, 1u) << outcome.err;
  EXPECT_FALSE(WideExists(Path(L"released.txt"))) << "erased once its holder let go";
  EXPECT_EQ(Text(L"held.txt"), "secret contents") << "still held: untouched";
  EXPECT_TRUE(Contains(outcome.err, Utf8Path(L"held.txt") + ": in use by another program")) << outcome.err;
  EXPECT_TRUE(SignInStore::RegisteredCommand().empty()) << "one run";
  EXPECT_FALSE(WideExists(store_.ListPath()));

  const auto results = store_.TakeResults();
  ASSERT_TRUE(results.has_value());
  ASSERT_EQ(results->size(), 2u);
  EXPECT_EQ((*results)[0].path, Path(L"held.txt"));
  EXPECT_EQ((*results)[0].outcome, SignInOutcome::StillInUse);
  EXPECT_EQ((*results)[1].path, Path(L"released.txt"));
  EXPECT_EQ((*results)[1].outcome, SignInOutcome::Erased);

  // A second run of the same command finds nothing to do and touches nothing.
  outcome = RunCommandLine(command, dir_.WidePath());
  EXPECT_EQ(outcome.exit, 1u);
  EXPECT_TRUE(Contains(outcome.err, "were not erased: the list is gone")) << outcome.err;
  EXPECT_EQ(Text(L"held.txt"), "secret contents");
}

TEST_F(VanixcAtSignIn, AListChangedSinceVanixWroteItErasesNothing) {
  File(L"held.txt");
  File(L"thesis.docx", "years of work");
  test::FileHolder holder(Path(L"held.txt"), GENERIC_READ, FILE_SHARE_READ);
  ASSERT_EQ(Run(L"--at-next-sign-in held.txt").exit, 0u);
  const std::wstring command = SignInStore::RegisteredCommand();
  // Another program slips a file of the user's into the list.
  const std::vector<std::uint8_t> list = test::ReadWideFile(store_.ListPath());
  test::WriteWideFileText(store_.ListPath(),
                          std::string(list.begin(), list.end()) + Utf8Path(L"thesis.docx") + "\n");
  const Outcome outcome = RunCommandLine(command, dir_.WidePath());
  EXPECT_EQ(outcome.exit, 1u);
  EXPECT_TRUE(Contains(outcome.err, "were not erased: the list was changed since Vanix wrote it"))
      << outcome.err;
  EXPECT_EQ(Text(L"thesis.docx"), "years of work");
  EXPECT_EQ(Text(L"held.txt"), "secret contents");
  EXPECT_FALSE(WideExists(store_.ListPath()));
  EXPECT_TRUE(SignInStore::RegisteredCommand().empty());
}

TEST_F(VanixcAtSignIn, WhatCannotBeListedIsSaid) {
  File(L"a.txt");
  ASSERT_TRUE(::CreateDirectoryW(Path(L"sub").c_str(), nullptr));
  const struct {
    const char *what;
    std::wstring arguments;
    DWORD exit;
    std::string err;
  } cases[] = {
      {"a folder", L"--at-next-sign-in sub", 2, "sub: is a folder"},
      {"nothing there", L"--at-next-sign-in missing.txt", 1, Utf8Path(L"missing.txt") + ": not found"},
      {"with -r", L"--at-next-sign-in -r sub", 2, "takes files only"},
  };
  for (const auto &c : cases) {
    const Outcome outcome = Run(c.arguments);
    EXPECT_EQ(outcome.exit, c.exit) << c.what;
    EXPECT_TRUE(Contains(outcome.err, c.err)) << c.what << ": " << outcome.err;
    EXPECT_TRUE(SignInStore::RegisteredCommand().empty()) << c.what;
  }
  // A portable copy (no installed Vanix) leaves the registry alone.
  ::RegDeleteKeyW(HKEY_CURRENT_USER, kUninstallKey);
  const Outcome outcome = Run(L"--at-next-sign-in a.txt");
  EXPECT_EQ(outcome.exit, 2u);
  EXPECT_TRUE(Contains(outcome.err, "needs an installed Vanix")) << outcome.err;
  EXPECT_TRUE(SignInStore::RegisteredCommand().empty());
  EXPECT_EQ(Text(L"a.txt"), "secret contents");
}

} // namespace
} // namespace vanix

namespace vanix {
namespace {

using test::ClearPolicies;
using test::SetPolicy;
using test::SetPolicyText;
constexpr PolicyScope M = PolicyScope::Machine;
constexpr PolicyScope U = PolicyScope::User;

class VanixcUnderPolicy : public Vanixc {
protected:
  void SetUp() override { ClearPolicies(); }
  void TearDown() override { ClearPolicies(); }
};

struct PolicyCase {
  const char *name;
  std::function<void()> write;
  std::wstring arguments; // on a.txt where it names it
  DWORD exit;
  std::string out; // a part of stdout ("" for: not checked)
  std::string err; // a part of stderr ("" for: stderr is empty)
  bool erased;     // a.txt gone
};

TEST_F(VanixcUnderPolicy, ThePoliciesFixWhatTheyNameAndARefusalTouchesNothing) {
  const PolicyCase cases[] = {
      {"-p against the machine's passes", [] { SetPolicy(M, "Passes", 1); }, L"-p 3 a.txt", 2, "",
       "vanixc: -p 3 is refused: the number of passes is set by your organisation's policy to 1 pass (Passes "
       "in "
       "HKEY_LOCAL_MACHINE\\SOFTWARE\\Policies\\Trelvik\\Vanix)",
       false},
      {"-p as the policy says", [] { SetPolicy(M, "Passes", 1); }, L"-p 1 a.txt", 0, "1 file erased", "",
       true},
      {"no -p under a policy", [] { SetPolicy(U, "Passes", 3); }, L"a.txt", 0, "1 file erased", "", true},
      {"the machine's passes over the user's policy",
       [] {
         SetPolicy(U, "Passes", 3);
         SetPolicy(M, "Passes", 1);
       },
       L"--passes=3 a.txt", 2, "", "to 1 pass (Passes in HKEY_LOCAL_MACHINE", false},
      {"a passes policy of the wrong type is ignored", [] { SetPolicyText(M, "Passes", L"1"); },
       L"-p 3 a.txt", 0, "1 file erased", "", true},
      {"the free-space wipe turned off", [] { SetPolicy(U, "FreeSpaceWipe", 0); }, L"--free-space z: a.txt",
       2, "",
       "vanixc: --free-space is refused: the free-space wipe is turned off by your organisation's policy "
       "(FreeSpaceWipe in HKEY_CURRENT_USER\\SOFTWARE\\Policies\\Trelvik\\Vanix)",
       false},
      {"a dry run of it too", [] { SetPolicy(M, "FreeSpaceWipe", 0); }, L"-n --free-space z:", 2, "",
       "refused", false},
      {"the wipe allowed", [] { SetPolicy(M, "FreeSpaceWipe", 1); }, L"-n --free-space z:", 0, "would wipe",
       "", false},
      {"help says what is fixed",
       [] {
         SetPolicy(M, "Passes", 1);
         SetPolicy(M, "FreeSpaceWipe", 0);
         SetPolicy(U, "LogMode", 2);
         SetPolicy(M, "EventTrail", 0);
       },
       L"--help", 0,
       "Set by your organisation's policy:\r\n"
       "  -p                  fixed to 1 pass; another number is refused\r\n"
       "  --free-space        turned off: refused\r\n"
       "  activity log        no log file\r\n"
       "  event log           nothing recorded\r\n",
       "", false},
      {"help without policies says none", [] {}, L"--help", 0, "Exit codes:", "", false},
      {"the log turned off, the event trail on with names",
       [] {
         SetPolicy(M, "LogMode", 2);
         SetPolicy(M, "EventTrail", 2);
       },
       L"a.txt", 0, "1 file erased", "", true},
  };
  for (const PolicyCase &c : cases) {
    SCOPED_TRACE(c.name);
    ClearPolicies();
    c.write();
    File(L"a.txt");
    const Outcome outcome = Run(c.arguments);
    ExpectOutcome(outcome, c.exit, c.out, c.err);
    if (c.erased)
      EXPECT_FALSE(WideExists(Path(L"a.txt")));
    else
      EXPECT_EQ(Text(L"a.txt"), "secret contents");
    ::DeleteFileW(Path(L"a.txt").c_str());
  }
  ClearPolicies();
  const Outcome help = Run(L"--help");
  EXPECT_FALSE(Contains(help.out, "organisation")) << "no policy left: the help says nothing of one";
}

// The progress line goes to a console only, so it is watched on one: vanixc's
// stderr is a console screen buffer of this process, read while vanixc erases
// a few large files. Without -q the line is seen (the watch works); with -q it
// never is, for the whole run.
// The activity log the window also writes: at the end vanixc erases it as
// the window's close does, an earlier run's lines with its own.
TEST_F(Vanixc, TheActivityLogIsErasedAtTheEnd) {
  static constexpr wchar_t kUninstallKey[] =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TrelvikVanixcLogTest";
  const std::wstring appData = KnownFolderPath(FOLDERID_RoamingAppData);
  ASSERT_FALSE(appData.empty());
  const std::wstring dataFolder = appData + L"Trelvik\\Vanix\\";
  const struct {
    const char *what;
    bool installed;
    bool fullLogging;
  } cases[] = {
      {"portable: no data folder is left", false, false},
      {"installed: an empty log is left", true, false},
      {"installed, every step logged: an empty log is left", true, true},
  };
  for (const auto &c : cases) {
    if (c.installed) {
      ASSERT_TRUE(RegistryKey::OpenOrCreate(HKEY_CURRENT_USER, kUninstallKey, KEY_SET_VALUE)
                      .WriteString(L"DisplayName", L"Trelvik Vanix 0.9"));
    }
    if (c.fullLogging) {
      ASSERT_TRUE(RegistryKey::OpenOrCreate(HKEY_CURRENT_USER, L"Software\\Trelvik\\Vanix", KEY_SET_VALUE)
                      .WriteString(L"LogMode", L"1"));
    }
    test::CreateWideFolder(appData + L"Trelvik");
    test::CreateWideFolder(dataFolder);
    test::WriteWideFileText(dataFolder + L"Vanix.log", "an earlier run erased secret plans.docx");
    File(L"a.txt");
    const Outcome outcome = Run(L"a.txt");
    ::RegDeleteKeyW(HKEY_CURRENT_USER, kUninstallKey);
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Trelvik\\Vanix", L"LogMode");
    EXPECT_EQ(outcome.exit, 0u) << c.what << ": " << outcome.err;
    EXPECT_FALSE(WideExists(Path(L"a.txt"))) << c.what;
    if (c.installed) {
      ASSERT_TRUE(WideExists(dataFolder + L"Vanix.log")) << c.what;
      EXPECT_TRUE(test::ReadWideFile(dataFolder + L"Vanix.log").empty()) << c.what;
    } else {
      EXPECT_FALSE(WideExists(dataFolder)) << c.what;
    }
  }
}

TEST_F(Vanixc, QuietWritesNoProgressLineToTheConsole) {
  ::AllocConsole(); // fails when there is one already, which is as good
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const KernelHandle screen(::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                                        FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                                        CONSOLE_TEXTMODE_BUFFER, nullptr));
  DWORD mode = 0;
  if (!screen || !::GetConsoleMode(screen.get(), &mode))
    GTEST_SKIP() << "wine: no console screen buffer here (" << ::GetLastError() << ")";
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ASSERT_TRUE(::GetConsoleScreenBufferInfo(screen.get(), &info));
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * 4;
  // True when the progress line ("<n>%  <files> of <files>, ...") was on the
  // screen at any moment of the run.
  auto progressSeen = [&](const std::wstring &options) {
    for (int i = 0; i < 4; ++i)
      File(L"big-" + std::to_wstring(i) + L".bin", std::string(8 << 20, 'x'));
    DWORD written = 0;
    const std::wstring blank(cells, L' ');
    ::WriteConsoleOutputCharacterW(screen.get(), blank.c_str(), cells, COORD{0, 0}, &written);
    ::SetConsoleCursorPosition(screen.get(), COORD{0, 0});
    bool seen = false;
    const Outcome outcome = RunVanixc(
        options + L" big-0.bin big-1.bin big-2.bin big-3.bin", dir_.WidePath(), 0,
        [&](const PROCESS_INFORMATION &process) {
          std::wstring text(cells, L' ');
          do {
            DWORD read = 0;
            if (::ReadConsoleOutputCharacterW(screen.get(), text.data(), cells, COORD{0, 0}, &read) &&
                text.substr(0, read).find(L"%  ") != std::wstring::npos)
              seen = true;
          } while (!seen && ::WaitForSingleObject(process.hProcess, 1) == WAIT_TIMEOUT);
        },
        screen.get());
    EXPECT_EQ(outcome.exit, 0u) << WideToUtf8(options);
    EXPECT_TRUE(Contains(outcome.out, "4 files erased, 0 failed")) << outcome.out;
    for (int i = 0; i < 4; ++i)
      EXPECT_FALSE(WideExists(Path(L"big-" + std::to_wstring(i) + L".bin")));
    return seen;
  };
  EXPECT_TRUE(progressSeen(L"")) << "without -q the progress line shows on a console";
  EXPECT_FALSE(progressSeen(L"-q")) << "-q shows no progress line";
}

// -p 1 is one pass of a random byte value; three passes begin with 0xAA. Seen
// on the small file system, too small for the file: the first pass stops
// part-way with a full disk and what it wrote stays in the file, which keeps
// its name ("could not overwrite").
TEST_F(Vanixc, OnePassWritesOneRandomByteValueAndThreePassesBeginWith0xAA) {
  const test::SmallFileSystem small = test::FindSmallFileSystem();
  ASSERT_EQ(small.refusal, "");
  if (small.folder.empty())
    GTEST_SKIP() << small.skipReason;
  const std::wstring path = small.folder + L"vanixc-passes.bin";
  // What the first pass left at the start of the file, after a run with these
  // options; -1 when the run did not fail as a full disk makes it.
  auto firstPassByte = [&](const std::wstring &options) {
    {
      FileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
      LARGE_INTEGER size;
      size.QuadPart = 8 << 20; // sparse: the pass has to allocate every block
      if (!file || !::SetFilePointerEx(file.get(), size, nullptr, FILE_BEGIN) || !::SetEndOfFile(file.get()))
        return -1;
    }
    const Outcome outcome = Run(options + L" \"" + path + L"\"");
    const std::vector<std::uint8_t> left = test::ReadWideFile(path);
    ::DeleteFileW(path.c_str());
    EXPECT_EQ(outcome.exit, 1u) << outcome.err;
    EXPECT_TRUE(Contains(outcome.err, "could not overwrite")) << outcome.err;
    if (left.size() != 8u << 20)
      return -1; // cut or gone: not stopped in the first pass
    if (left[0] != 0) {
      // One value up to where the disk was full (the rest is still a hole).
      const auto end = std::find(left.begin(), left.end(), std::uint8_t{0});
      EXPECT_EQ(std::count(left.begin(), end, left[0]), end - left.begin());
    }
    return static_cast<int>(left[0]);
  };
  const int threePasses = kFirstPatternByte;
  EXPECT_EQ(firstPassByte(L""), threePasses) << "three passes, 0xAA first";
  EXPECT_EQ(firstPassByte(L"-p 3"), threePasses);
  // The random value is 0xAA once in 255 runs: three runs that all begin with
  // it are three passes.
  int onePass = -1;
  for (int run = 0; run < 3 && (onePass == -1 || onePass == threePasses); ++run) {
    onePass = firstPassByte(L"-p 1");
    ASSERT_NE(onePass, -1) << "the one-pass run did not stop at the full disk";
  }
  EXPECT_NE(onePass, threePasses) << "-p 1 ran the three-pass plan";
}

} // namespace
} // namespace vanix

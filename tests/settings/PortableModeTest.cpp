/*
 * Settings of a portable run travel from settings.ini into the product key at start and back into
 * the file at close, after which the program's registry values, log and folders are removed; the
 * tests here follow that path against the real registry, profile functions and file system. The
 * PortableMode tests take import, export and folder deletion one at a time, and the fixtures
 * derived from it add the VirtualStore mirror and the data folder. PortableClose then runs the
 * steps together through StartRun and FinishPortableClose. Two rules recur: a failed export must
 * leave the registry values in place, and a clean-up must spare files that are not the program's.
 */
#include "settings/PortableMode.h"

#include <shlobj.h>

#include <algorithm>
#include <cstdlib>

#include "SettingsFixture.h"
#include "support/FileFixtures.h"
#include "settings/IniValues.h"
#include "shell/Handles.h"
#include "shell/WidePath.h"
#include "support/SmallFileSystem.h"

namespace vanix::test {
namespace {

// The bytes are taken as they are, so line ends and the order of sections can be compared too.
std::string ReadText(const std::string &path) {
  const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// A null value name makes the profile function return the names of the section, each closed by a
// null and the list by one more. SplitNullList takes that list apart.
std::vector<std::string> IniNames(const std::string &ini, const char *section) {
  std::vector<char> buffer(16384, '\0');
  ::GetPrivateProfileStringA(section, nullptr, "", buffer.data(), static_cast<DWORD>(buffer.size()),
                             ini.c_str());
  return SplitNullList(buffer.data(), buffer.size());
}

// A missing name and an empty value both come back as the empty text, so this cannot tell one from
// the other.
std::string IniText(const std::string &ini, const char *section, const char *name) {
  char buffer[2048] = {};
  ::GetPrivateProfileStringA(section, name, "", buffer, sizeof buffer, ini.c_str());
  return buffer;
}

// ini_ is built from folder_, so folder_ has to stay declared before it. Only the path is made
// here: a test that wants the file writes it itself.
class PortableMode : public MakerDataTest {
protected:
  TempFolder folder_;
  const std::string ini_ = folder_ / "settings.ini";
};

TEST_F(PortableMode, ImportCopiesBothSectionsIntoTheProductKey) {
  // The DWORD lines cover the accepted spellings and the fallbacks: -1 wraps to 4294967295, 0x10
  // is 16, $FF is 255, and a word or nothing at all becomes 0. The section Other must be passed
  // over.
  WriteFileText(ini_, "[Settings]\r\nLogMode=1\r\nBaseUrl=http://127.0.0.1:8080\r\nEmpty=\r\n"
                      "[Other]\r\nIgnored=x\r\n"
                      "[Settings_DWORD]\r\nMinusOne=-1\r\nHex=0x10\r\nDollar=$FF\r\nWord=abc\r\nBlank=\r\n"
                      "Big=4294967295\r\n");
  // Import merges into a key that already has values: Untouched is not in the file and stays,
  // while LogMode is in both and takes the file's 1 over the 0 set here.
  SetString(kProductKey, "Untouched", "stays");
  SetString(kProductKey, "LogMode", "0");

  ImportSettingsFromIni(kProductName, W(ini_));

  EXPECT_EQ(StringOf(kProductKey, "LogMode"), "1");
  EXPECT_EQ(StringOf(kProductKey, "BaseUrl"), "http://127.0.0.1:8080");
  // An entry without text becomes an existing empty string value; it is not left out.
  EXPECT_EQ(TypeOf(kProductKey, "Empty"), REG_SZ);
  EXPECT_EQ(StringOf(kProductKey, "Empty"), "");
  EXPECT_EQ(StringOf(kProductKey, "Untouched"), "stays");
  EXPECT_FALSE(TypeOf(kProductKey, "Ignored").has_value());
  struct Dword {
    const char *name;
    std::uint32_t value;
  } const dwords[] = {{"MinusOne", 4294967295u}, {"Hex", 16}, {"Dollar", 255}, {"Word", 0}, {"Blank", 0},
                      {"Big", 4294967295u}};
  for (const Dword &d : dwords) {
    EXPECT_EQ(TypeOf(kProductKey, d.name), REG_DWORD) << d.name;
    EXPECT_EQ(DwordOf(kProductKey, d.name), d.value) << d.name;
  }
  EXPECT_TRUE(ReadFullLoggingSetting());
}

// A missing file is an ordinary first run: the key is made, it holds no values, and the import
// does not create the file.
TEST_F(PortableMode, ImportWithoutAFileOnlyMakesTheKey) {
  ImportSettingsFromIni(kProductName, W(ini_));
  EXPECT_TRUE(KeyExists(kProductKey));
  EXPECT_TRUE(ValueNamesOf(kProductKey).empty());
  EXPECT_FALSE(FileExistsA(ini_));
}

TEST_F(PortableMode, ImportFollowsTheProfileLimits) {
  // A value is read up to 2047 characters.
  WriteFileText(ini_, "[Settings]\r\nLong=" + std::string(3000, 'v') + "\r\n");
  ImportSettingsFromIni(kProductName, W(ini_));
  // The other 953 characters are dropped without a word: a text that is too long is stored cut,
  // not skipped.
  EXPECT_EQ(StringOf(kProductKey, "Long"), std::string(2047, 'v'));
}

// "N1000000", "N1000001", ...: names of 8 characters.
std::string NumberedName(int i) {
  std::string name(1, 'N');
  // Adding to 1000000 keeps the number at seven digits, so each name has the same length and the
  // count of names that fit can be worked out.
  name += std::to_string(1000000 + i);
  return name;
}

TEST_F(PortableMode, ImportReadsANameListOf16384CharactersAtMost) {
  // 2000 names of 8 characters: 18000 characters with their separators.
  std::string text = "[Settings]\r\n";
  for (int i = 0; i < 2000; ++i)
    text += NumberedName(i) + "=v\r\n";
  WriteFileText(ini_, text);
  ImportSettingsFromIni(kProductName, W(ini_));
  const std::vector<std::string> names = ValueNamesOf(kProductKey);
  // A name takes 9 characters with its separator. 16384 / 9 is 1820, less one for the closing
  // nulls gives 1819. The limit may also fall inside a name and leave a cut one behind, hence the
  // two extra names allowed below.
  const std::size_t whole = 16384 / 9 - 1; // names that surely fit whole
  EXPECT_GE(names.size(), whole);
  EXPECT_LE(names.size(), whole + 2);
  EXPECT_TRUE(TypeOf(kProductKey, "N1000000").has_value());
  // Counting starts at 0, so the last name that must be there is number 1818, N1001818. The last
  // one written, N1001999, lies far beyond the limit and must be missing.
  EXPECT_TRUE(TypeOf(kProductKey, NumberedName(static_cast<int>(whole) - 1)).has_value());
  EXPECT_FALSE(TypeOf(kProductKey, "N1001999").has_value());
}

TEST_F(PortableMode, ExportWritesStringsAndSignedDwordsOnly) {
  SetString(kProductKey, "LogMode", "1");
  // The value is written signed, as -1. Import wraps -1 back to 4294967295, so the bits survive
  // the way through the file.
  SetDword(kProductKey, "Counter", 4294967295u);
  SetDword(kProductKey, "Small", 42);
  SetString(kProductKey, "Expand", "%TEMP%\\x", REG_EXPAND_SZ);
  const BYTE binary[] = {1, 2, 3};
  SetRaw(kProductKey, "Binary", REG_BINARY, binary, sizeof binary);
  // sizeof counts 5 bytes: a, null, b, null and the null the compiler adds, which serves as the
  // closing null of the list.
  const char multi[] = "a\0b\0";
  SetRaw(kProductKey, "Multi", REG_MULTI_SZ, multi, sizeof multi);
  const std::uint64_t qword = 5;
  SetRaw(kProductKey, "Quad", REG_QWORD, &qword, sizeof qword);
  // The empty name is the key's default value. It is a plain string, so the type alone would let
  // it into the file.
  SetString(kProductKey, "", "the default value is not a setting");

  EXPECT_TRUE(ExportSettingsToIniInView(kProductName, W(ini_), 0));

  // Wine lists values by name, Windows in the order they were made: compare
  // the contents, not the layout.
  EXPECT_EQ(IniNames(ini_, "Settings"), std::vector<std::string>{"LogMode"});
  EXPECT_EQ(IniText(ini_, "Settings", "LogMode"), "1");
  // Counter comes before Small both by name and by order of creation, so this comparison of lists
  // holds on Wine and on Windows.
  EXPECT_EQ(IniNames(ini_, "Settings_DWORD"), (std::vector<std::string>{"Counter", "Small"}));
  EXPECT_EQ(IniText(ini_, "Settings_DWORD", "Counter"), "-1");
  EXPECT_EQ(IniText(ini_, "Settings_DWORD", "Small"), "42");
  // The whole text is searched, so a skipped value may not turn up in some other section either.
  EXPECT_EQ(ReadText(ini_).find("Expand"), std::string::npos);
  EXPECT_EQ(ReadText(ini_).find("default"), std::string::npos);
}

TEST_F(PortableMode, ExportFailsRatherThanChangeATextTheFileCannotHold) {
  // The file is ANSI text (code page 1252 here): what it cannot spell would
  // come back changed, and the original goes with the key.
  struct Case {
    // Name and text are wide here because two of the rows hold characters the ANSI code page does
    // not have.
    const wchar_t *name;
    const wchar_t *text;
    bool exported;
  } const cases[] = {
      {L"BaseUrl", L"http://caf\u00e9.example", true},
      {L"BaseUrl", L"http://\u4e2d\u6587.example", false},
      {L"Name\u4e2d", L"plain", false},
  };
  // Key and file are removed before each row, so neither an old value nor an old file can decide
  // the result. The accented letter exists in code page 1252 and passes; the Chinese characters do
  // not, and one of them in the name is enough to refuse a plain text.
  for (const Case &c : cases) {
    DeleteProductKey(kProductName);
    ::DeleteFileA(ini_.c_str());
    const AnsiRegistryKey key = AnsiRegistryKey::OpenOrCreate(HKEY_CURRENT_USER, kProductKey, KEY_ALL_ACCESS);
    const std::wstring text = c.text;
    ASSERT_EQ(::RegSetValueExW(key.get(), c.name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                               static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    EXPECT_EQ(ExportSettingsToIniInView(kProductName, W(ini_), 0), c.exported) << WideToAnsi(c.text);
  }
  EXPECT_FALSE(FileExistsA(ini_)) << "nothing written for the last case";
}

// Nothing to export counts as success, not as failure. The key is still there afterwards: the
// export itself deletes nothing from the registry.
TEST_F(PortableMode, ExportOfAnEmptyKeyCreatesNoFile) {
  EXPECT_TRUE(ExportSettingsToIniInView(kProductName, W(ini_), 0));
  EXPECT_FALSE(FileExistsA(ini_));
  EXPECT_TRUE(KeyExists(kProductKey));
}

TEST_F(PortableMode, ExportKeepsWhatTheFileAlreadyHolds) {
  WriteFileText(ini_, "; a comment\r\n[Mine]\r\nKeep=1\r\n[Settings]\r\nLogMode=0\r\nOld=x\r\n");
  SetString(kProductKey, "LogMode", "1");
  SetString(kProductKey, "New", "n");
  SetDword(kProductKey, "D", 7);
  EXPECT_TRUE(ExportSettingsToIniInView(kProductName, W(ini_), 0));
  // Replaced in place, appended at the end of its section, new section at the
  // end of the file (whether a blank line precedes it is the platform's).
  const std::string text = ReadText(ini_);
  // LogMode changes from 0 to 1 on its own line, New follows Old, and Old stays although the
  // registry has no such value. The comment and the foreign section must come through byte for
  // byte.
  const std::string before =
      "; a comment\r\n[Mine]\r\nKeep=1\r\n[Settings]\r\nLogMode=1\r\nOld=x\r\nNew=n\r\n";
  EXPECT_EQ(text.substr(0, before.size()), before);
  EXPECT_TRUE(text.ends_with("[Settings_DWORD]\r\nD=7\r\n")) << text;
}

TEST_F(PortableMode, RoundTripKeepsEverySetting) {
  WriteFileText(ini_, "[Settings]\r\nLogMode=1\r\nRemoved=r\r\n[Settings_DWORD]\r\nAll=-1\r\n");
  ImportSettingsFromIni(kProductName, W(ini_));
  EXPECT_EQ(DwordOf(kProductKey, "All"), 4294967295u);

  // During the run: one value changed, one removed, one added.
  SetString(kProductKey, "LogMode", "0");
  ASSERT_TRUE(AnsiRegistryKey::Open(HKEY_CURRENT_USER, kProductKey, KEY_ALL_ACCESS).DeleteValue("Removed"));
  SetString(kProductKey, "Added", "a");
  EXPECT_TRUE(ExportSettingsToIniInView(kProductName, W(ini_), 0));
  // Import merges, so without this deletion the values still in the registry would satisfy the
  // checks below even if the file had lost them.
  DeleteProductKey(kProductName);

  ImportSettingsFromIni(kProductName, W(ini_));
  EXPECT_EQ(StringOf(kProductKey, "LogMode"), "0");
  // A setting deleted during a run therefore comes back with the next import, because its line is
  // still in the file.
  EXPECT_EQ(StringOf(kProductKey, "Removed"), "r") << "the export never removes anything from the file";
  EXPECT_EQ(StringOf(kProductKey, "Added"), "a");
  EXPECT_EQ(TypeOf(kProductKey, "All"), REG_DWORD);
  EXPECT_EQ(DwordOf(kProductKey, "All"), 4294967295u);
}

TEST_F(PortableMode, ExportToALockedFileFails) {
  WriteFileText(ini_, "[Settings]\r\nLogMode=0\r\n");
  SetString(kProductKey, "LogMode", "1");
  // Share mode 0 refuses any other opening of the file while this handle lives, so the export
  // cannot write.
  FileHandle lock(::CreateFileA(ini_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(lock);
  EXPECT_FALSE(ExportSettingsToIniInView(kProductName, W(ini_), 0));
  // The handle has to go first, as it would also keep ReadText from opening the file.
  lock.reset();
  EXPECT_EQ(ReadText(ini_), "[Settings]\r\nLogMode=0\r\n");
  EXPECT_EQ(StringOf(kProductKey, "LogMode"), "1");
}

TEST_F(PortableMode, ExportToAFolderThatIsNotThereFails) {
  SetString(kProductKey, "LogMode", "1");
  // The profile functions make a missing file but not a missing folder, and the export has to
  // report that.
  EXPECT_FALSE(ExportSettingsToIniInView(kProductName, W(folder_ / "missing\\settings.ini"), 0));
}

TEST_F(PortableMode, ExportToAFullDiskFails) {
  const test::SmallFileSystem small = test::FindSmallFileSystem();
  // A refusal fails the test, while a system that simply offers no small file system skips it
  // below.
  ASSERT_EQ(small.refusal, "");
  if (small.folder.empty())
    GTEST_SKIP() << small.skipReason;
  const std::string disk = WideToUtf8(small.folder);
  const std::string filler = disk + "settings-filler.bin";
  const std::string ini = disk + "settings-full.ini";
  {
    FileHandle file(::CreateFileA(filler.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file);
    // Never more than the small file system could hold.
    const std::vector<char> block(4096, 'f');
    // Blocks of 4096 bytes are written until a write fails or comes up short, which means the disk
    // is full. The limit in the condition stops the loop if the folder turns out to lie on a
    // larger disk, which must not be filled.
    std::uint64_t filled = 0;
    DWORD written = 0;
    while (filled <= test::kSmallFileSystemMostBytes &&
           ::WriteFile(file.get(), block.data(), static_cast<DWORD>(block.size()), &written, nullptr) &&
           written == block.size())
      filled += written;
    if (filled > test::kSmallFileSystemMostBytes) {
      // The file was opened without delete sharing, so it can be deleted only once this handle is
      // closed.
      file.reset();
      ::DeleteFileA(filler.c_str());
      FAIL() << "the small file system took more than it can hold";
    }
  }
  SetString(kProductKey, "LogMode", "1");
  SetDword(kProductKey, "D", 3);
  // The filler still occupies the disk here. The result is kept until both files are gone, so the
  // small file system is emptied whatever the check says.
  const bool exported = ExportSettingsToIniInView(kProductName, W(ini), 0);
  ::DeleteFileA(filler.c_str());
  ::DeleteFileA(ini.c_str());
  EXPECT_FALSE(exported) << "the system may report the write as done; the file must show it";
}

TEST_F(PortableMode, DeleteFolderTreeRemovesEveryKindOfFileAndFolder) {
  const std::string root = folder_ / "data";
  ASSERT_TRUE(::CreateDirectoryA(root.c_str(), nullptr));
  // CreateDirectory makes one level at a time, so the parents come first.
  ASSERT_TRUE(::CreateDirectoryA((root + "\\nested").c_str(), nullptr));
  ASSERT_TRUE(::CreateDirectoryA((root + "\\nested\\deeper").c_str(), nullptr));
  struct File {
    const char *name;
    DWORD attributes;
  } const files[] = {
      {"\\Vanix.log", FILE_ATTRIBUTE_READONLY},
      {"\\hidden.txt", FILE_ATTRIBUTE_HIDDEN},
      {"\\system.dat", FILE_ATTRIBUTE_SYSTEM},
      {"\\all", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
      {"\\nested\\plain.txt", FILE_ATTRIBUTE_NORMAL},
      {"\\nested\\deeper\\ro.bin", FILE_ATTRIBUTE_READONLY},
  };
  for (const File &f : files) {
    WriteFileText(root + f.name, "x");
    // The attributes are set after writing, because a read-only file could not be written any
    // more. Windows also refuses to delete such a file, so the deletion has to lift the attribute
    // first.
    ASSERT_TRUE(::SetFileAttributesA((root + f.name).c_str(), f.attributes));
  }
  // With the mask * the root folder goes as well, not just its contents, which leaves the
  // temporary folder empty.
  EXPECT_TRUE(DeleteFolderTree(W(root), L"*"));
  EXPECT_EQ(::GetFileAttributesA(root.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(folder_.Names().empty());
}

TEST_F(PortableMode, DeleteFolderTreeWithAnExtensionMaskTakesOnlyThoseFiles) {
  const std::string root = folder_ / "mirror";
  ASSERT_TRUE(::CreateDirectoryA(root.c_str(), nullptr));
  ASSERT_TRUE(::CreateDirectoryA((root + "\\sub").c_str(), nullptr));
  // The names probe the edges of the mask: case does not matter, SPKX is another extension, a file
  // called SPK has none, and e.SPK would match but lies in a subfolder, which a mask of this kind
  // does not enter.
  for (const char *name : {"\\a.SPK", "\\b.spk", "\\c.txt", "\\d.SPKX", "\\SPK", "\\sub\\e.SPK"})
    WriteFileText(root + name, "x");
  ::SetFileAttributesA((root + "\\b.spk").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);

  EXPECT_TRUE(DeleteFolderTree(W(root), L"SPK"));

  EXPECT_FALSE(FileExistsA(root + "\\a.SPK"));
  EXPECT_FALSE(FileExistsA(root + "\\b.spk"));
  for (const char *name : {"\\c.txt", "\\d.SPKX", "\\SPK", "\\sub\\e.SPK"})
    EXPECT_TRUE(FileExistsA(root + name)) << name;
}

// A file another program holds open without delete sharing stays, and so do
// the folders above it: the answer says so, and the rest is still removed.
TEST_F(PortableMode, DeleteFolderTreeSaysWhenAHeldFileIsLeft) {
  struct Case {
    const char *held;
    const wchar_t *mask;
  } const cases[] = {{"\\nested\\held.txt", L"*"}, {"\\held.txt", L"*"}, {"\\held.SPK", L"SPK"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.held);
    const std::string root = folder_ / "data";
    ASSERT_TRUE(::CreateDirectoryA(root.c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryA((root + "\\nested").c_str(), nullptr));
    for (const char *name : {"\\free.SPK", "\\nested\\free.txt"})
      WriteFileText(root + name, "x");
    WriteFileText(root + c.held, "held");
    {
      // Other programs may read the file but not delete it, as delete sharing is not granted.
      FileHolder holder(W(root + c.held), GENERIC_READ, FILE_SHARE_READ);
      ASSERT_TRUE(holder.Holding());
      EXPECT_FALSE(DeleteFolderTree(W(root), c.mask));
      EXPECT_TRUE(FileExistsA(root + c.held));
      // One held file must not end the work early: free.SPK matches both masks and has to be gone.
      EXPECT_FALSE(FileExistsA(root + "\\free.SPK"));
    }
    // Once let go, the same call removes what is left and says so.
    EXPECT_TRUE(DeleteFolderTree(W(root), c.mask));
    EXPECT_FALSE(FileExistsA(root + c.held));
    // With the mask SPK the folder keeps nested\free.txt, so the root can be expected to vanish
    // for * only.
    if (std::wstring(c.mask) == L"*") {
      EXPECT_EQ(::GetFileAttributesA(root.c_str()), INVALID_FILE_ATTRIBUTES);
    }
    // The next row makes the same folder again and asserts that this succeeds, so nothing may
    // remain.
    RemoveTree(W(root));
  }
}

TEST_F(PortableMode, DeleteFolderTreeRefusesAnEmptyFolder) {
  // True means that nothing is left to remove, not that something was removed: an empty path and a
  // missing folder both give it.
  EXPECT_TRUE(DeleteFolderTree(W(""), L"*"));
  EXPECT_TRUE(DeleteFolderTree(W(folder_ / "not-there"), L"*"));
}

TEST_F(PortableMode, DeleteFolderTreeNeverFollowsALinkOutOfTheFolder) {
  const char *tree = std::getenv("VANIX_LINK_TREE");
  if (!tree || !*tree)
    GTEST_SKIP() << "fixture: no link fixture (made by ctest)";
  // The variable holds a Unix path, which Wine shows under drive Z: as an example, /tmp/links
  // becomes Z:\tmp\links once the slashes are turned.
  std::string root = std::string("Z:") + tree;
  std::replace(root.begin(), root.end(), '/', '\\');
  const DWORD link = ::GetFileAttributesA((root + "\\data\\link").c_str());
  ASSERT_NE(link, INVALID_FILE_ATTRIBUTES);
  if (!(link & FILE_ATTRIBUTE_REPARSE_POINT))
    GTEST_SKIP() << "wine: the platform does not show the link as a reparse point";
  // Wine cannot remove a Unix link as a folder: the answer says whether it went.
  const bool removed = DeleteFolderTree(W(root + "\\data"), L"*");
  // Either outcome is accepted as long as the answer matches what is on the disk. The file behind
  // the link must survive in both.
  EXPECT_EQ(removed, ::GetFileAttributesA((root + "\\data\\link").c_str()) == INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(FileExistsA(root + "\\target\\keep.txt"));
}

// The Windows form of a path in the link fixture that ctest makes on the Unix
// side; empty when the fixture is missing.
std::string LinkTreePath(const char *relative) {
  // With the variable at /tmp/links, for example, data-link gives Z:\tmp\links\data-link. Callers
  // skip their test on the empty text.
  const char *tree = std::getenv("VANIX_LINK_TREE");
  if (!tree || !*tree)
    return {};
  std::string path = std::string("Z:") + tree + "/" + relative;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

TEST_F(PortableMode, ADataFolderLinkedToTheUsersFolderLosesOnlyTheLog) {
  const std::string link = LinkTreePath("data-link");
  if (link.empty())
    GTEST_SKIP() << "fixture: no link fixture (made by ctest)";
  const DWORD attributes = ::GetFileAttributesA(link.c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    GTEST_SKIP() << "wine: the platform does not show the link as a reparse point";
  // Without this the check after the removal would prove nothing, since it expects the attribute
  // to be still set.
  ASSERT_TRUE(::GetFileAttributesA((link + "\\locked.txt").c_str()) & FILE_ATTRIBUTE_READONLY);

  // The log is deleted through the link, while the user's files behind it, even those in a
  // subfolder, are left alone with their attributes.
  RemoveDataFolderAt(W(link), W(folder_ / "vanix.exe"), kProductName);

  EXPECT_FALSE(FileExistsA(link + "\\Vanix.log"));
  for (const char *name : {"notes.txt", "locked.txt", "sub\\deep.txt"})
    EXPECT_TRUE(FileExistsA(link + "\\" + name)) << name;
  EXPECT_TRUE(::GetFileAttributesA((link + "\\locked.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(::GetFileAttributesA(link.c_str()), attributes) << "the link itself stays as the user made it";
}

// Works in the user's own local application data, where a VirtualStore may already exist. SetUp
// notes that before a test makes one, and TearDown then removes just the mirror of the temporary
// folder, or the whole store if it was not there before.
class VirtualStore : public PortableMode {
protected:
  void SetUp() override {
    PortableMode::SetUp();
    local_ = WideToAnsi(KnownFolderPath(FOLDERID_LocalAppData));
    ASSERT_FALSE(local_.empty());
    hadStore_ = ::GetFileAttributesA((local_ + "VirtualStore").c_str()) != INVALID_FILE_ATTRIBUTES;
    mirror_ = local_ + "VirtualStore\\" + folder_.Path().substr(3);
  }
  void TearDown() override {
    RemoveTree(AnsiToWide(hadStore_ ? mirror_ : local_ + "VirtualStore"));
    PortableMode::TearDown();
  }
  // Makes the mirror folder and its parents.
  void MakeMirror() const {
    // Each backslash after the local folder ends one level, so VirtualStore is made first and the
    // mirror last, thanks to its closing backslash. A level that exists already makes the call
    // fail, which does no harm.
    for (std::size_t at = local_.size(); (at = mirror_.find('\\', at)) != std::string::npos; ++at)
      ::CreateDirectoryA(mirror_.substr(0, at).c_str(), nullptr);
  }
  std::string local_, mirror_;
  bool hadStore_ = false;
};

TEST_F(VirtualStore, NoMirrorGivesTheEmptyText) {
  EXPECT_EQ(CleanVirtualStore(W(folder_.Path())).mirror, W(""));
}

TEST_F(VirtualStore, AMirrorWithOtherFilesStays) {
  MakeMirror();
  WriteFileText(mirror_ + "notes.txt", "x");
  WriteFileText(mirror_ + "settings.ini", "x");
  // The returned path says that a mirror was found, not that it was removed: here it stays, with
  // both files.
  EXPECT_EQ(CleanVirtualStore(W(folder_.Path())).mirror, W(mirror_));
  EXPECT_TRUE(FileExistsA(mirror_ + "notes.txt"));
  EXPECT_TRUE(FileExistsA(mirror_ + "settings.ini"));
}

TEST_F(VirtualStore, SpkFilesAreRemovedAndTheEmptiedMirrorWithThem) {
  MakeMirror();
  WriteFileText(mirror_ + "a.SPK", "x");
  ::SetFileAttributesA((mirror_ + "a.SPK").c_str(), FILE_ATTRIBUTE_READONLY);
  // The path is returned here too, although the folder is gone afterwards.
  EXPECT_EQ(CleanVirtualStore(W(folder_.Path())).mirror, W(mirror_));
  EXPECT_EQ(::GetFileAttributesA(mirror_.c_str()), INVALID_FILE_ATTRIBUTES);
}

// The clean-up at a portable close touches this program's data only.
class DataFolderRemoval : public PortableMode {
protected:
  const std::string exe_ = folder_ / "vanix.exe";
  void SetUp() override {
    PortableMode::SetUp();
    // This log lies beside the executable, not in the per-user data folder. It is made read-only
    // so that the tests also show whether a removal copes with that.
    for (const char *name : {"vanix.exe", "settings.ini", "Vanix.log", "readme.txt", "other.log"})
      WriteFileText(folder_ / name, "x");
    ::SetFileAttributesA((folder_ / "Vanix.log").c_str(), FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(::CreateDirectoryA((folder_ / "sub").c_str(), nullptr));
    WriteFileText(folder_ / "sub\\keep.txt", "x");
  }
  // What the folder must hold once its log alone is gone, in the order in which Names() gives it.
  std::vector<std::string> UntouchedNames() const {
    return {"other.log", "readme.txt", "settings.ini", "sub", "vanix.exe"};
  }
};

TEST_F(DataFolderRemoval, RemovesThePerUserFolderWithTheLog) {
  const std::string data = WideToAnsi(GetDataFolder(W(exe_), kProductName));
  ASSERT_EQ(data, AppData() + "Trelvik\\Vanix\\");
  WriteFileText(data + "Vanix.log", "");
  ::SetFileAttributesA((data + "Vanix.log").c_str(), FILE_ATTRIBUTE_READONLY);
  RemoveDataFolder(W(exe_), kProductName);
  EXPECT_EQ(::GetFileAttributesA((AppData() + "Trelvik\\Vanix").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(FileExistsA(folder_ / "Vanix.log")) << "not the data folder's log";
}

TEST_F(DataFolderRemoval, TheUsersFilesBesideTheLogStayWithTheirFolder) {
  const std::string data = WideToAnsi(GetDataFolder(W(exe_), kProductName));
  WriteFileText(data + "Vanix.log", "");
  WriteFileText(data + "mine.txt", "x");
  ::SetFileAttributesA((data + "mine.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  ASSERT_TRUE(::CreateDirectoryA((data + "sub").c_str(), nullptr));
  WriteFileText(data + "sub\\deep.txt", "x");

  RemoveDataFolder(W(exe_), kProductName);

  EXPECT_FALSE(FileExistsA(data + "Vanix.log"));
  EXPECT_TRUE(FileExistsA(data + "mine.txt"));
  // The attribute is checked as well: a removal that cleared it and then left the file would still
  // have changed the user's data.
  EXPECT_TRUE(::GetFileAttributesA((data + "mine.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(FileExistsA(data + "sub\\deep.txt"));
}

TEST_F(DataFolderRemoval, FallbackToTheExecutablesFolderRemovesTheLogOnly) {
  ASSERT_TRUE(::CreateDirectoryA((AppData() + "Trelvik").c_str(), nullptr));
  // A file where the folder should be makes it impossible to create the folder, so GetDataFolder
  // falls back to the folder of the executable.
  WriteFileText(AppData() + "Trelvik\\Vanix", "blocks the data folder");
  ASSERT_EQ(GetDataFolder(W(exe_), kProductName), W(folder_.Path()));

  RemoveDataFolder(W(exe_), kProductName);

  // Here the data folder is also the program's own folder, so nothing but the log may go, not even
  // settings.ini.
  EXPECT_EQ(folder_.Names(), UntouchedNames());
  EXPECT_TRUE(FileExistsA(folder_ / "sub\\keep.txt"));
  EXPECT_TRUE(FileExistsA(AppData() + "Trelvik\\Vanix"));
}

TEST_F(DataFolderRemoval, AnExecutableInsideTheDataFolderKeepsItsNeighbours) {
  const std::string data = WideToAnsi(GetDataFolder(W(exe_), kProductName));
  for (const char *name : {"vanix.exe", "settings.ini", "Vanix.log", "readme.txt"})
    WriteFileText(data + name, "x");
  RemoveDataFolder(W(data + "vanix.exe"), kProductName);
  EXPECT_FALSE(FileExistsA(data + "Vanix.log"));
  for (const char *name : {"vanix.exe", "settings.ini", "readme.txt"})
    EXPECT_TRUE(FileExistsA(data + name)) << name;
  // The same folder written another way is recognised too.
  WriteFileText(data + "Vanix.log", "x");
  std::string shouted = data;
  // Upper-case letters and the detour through sub\.. give a different text for the same folder, so
  // comparing the paths as plain strings would not match them.
  std::transform(shouted.begin(), shouted.end(), shouted.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
  RemoveDataFolder(W(shouted + "sub\\..\\vanix.exe"), kProductName);
  EXPECT_FALSE(FileExistsA(data + "Vanix.log"));
  EXPECT_TRUE(FileExistsA(data + "vanix.exe"));
}

} // namespace
} // namespace vanix::test

namespace vanix::test {
namespace {

// A whole portable run as the main window drives it: start-up writes, then
// the portable steps at close.
class PortableClose : public MakerDataTest {
protected:
  TempFolder folder_;
  const std::string exe_ = folder_ / "vanix.exe";
  const std::string ini_ = folder_ / "settings.ini";

  void SetUp() override {
    MakerDataTest::SetUp();
    // The content does not matter, as the file is never started; its path is what the functions
    // need.
    WriteFileText(exe_, "MZ");
  }
  // What the first activation leaves behind.
  std::string StartRun() {
    // The import comes first, as at a real start, so that the settings of the file are in the key
    // before anything else is done. The log's path is returned because it depends on where
    // GetDataFolder ends up.
    ImportSettingsFromIni(kProductName, W(ini_));
    WriteProgramLocation(kProductName, exe_);
    ReadFullLoggingSetting();
    const std::string log = WideToAnsi(GetDataFolder(W(exe_), kProductName)) + "Vanix.log";
    WriteFileText(log, "");
    return log;
  }
  bool MakerFolderExists() const {
    return ::GetFileAttributesA((AppData() + "Trelvik").c_str()) != INVALID_FILE_ATTRIBUTES;
  }
};

TEST_F(PortableClose, FirstRunLeavesNothingBehind) {
  StartRun();
  EXPECT_TRUE(FinishPortableClose(W(exe_), kProductName));
  EXPECT_FALSE(FileExistsA(ini_)) << "nothing to export, no file";
  // With the product key and the program's location gone the maker key is empty, and so it is
  // removed as well, like the maker's folder.
  EXPECT_FALSE(KeyExists(kMakerKeyPath));
  EXPECT_FALSE(MakerFolderExists());
  EXPECT_TRUE(FileExistsA(exe_));
}

TEST_F(PortableClose, WhatOtherProgramsOfTheMakerKeepStays) {
  SetString(kMakerKeyPath, "Dustrel", "C:\\Dustrel\\dustrel.exe");
  ASSERT_TRUE(::CreateDirectoryA((AppData() + "Trelvik").c_str(), nullptr));
  ASSERT_TRUE(::CreateDirectoryA((AppData() + "Trelvik\\Dustrel").c_str(), nullptr));
  WriteFileText(AppData() + "Trelvik\\Dustrel\\Dustrel.log", "theirs");
  StartRun();

  EXPECT_TRUE(FinishPortableClose(W(exe_), kProductName));

  EXPECT_FALSE(KeyExists(kProductKey));
  // The program's own location value has been taken out, and the value of the other program keeps
  // the maker key alive.
  EXPECT_EQ(ValueNamesOf(kMakerKeyPath), std::vector<std::string>{"Dustrel"});
  EXPECT_FALSE(WideDirectoryExists(AnsiToWide(AppData() + "Trelvik\\Vanix")));
  EXPECT_TRUE(FileExistsA(AppData() + "Trelvik\\Dustrel\\Dustrel.log"));
}

TEST_F(PortableClose, FilesOfTheUserInTheDataFolderStay) {
  const std::string log = StartRun();
  const std::string data = WideToAnsi(GetDataFolder(W(exe_), kProductName));
  WriteFileText(data + "notes.txt", "mine");
  WriteFileText(data + "locked.txt", "mine");
  ::SetFileAttributesA((data + "locked.txt").c_str(), FILE_ATTRIBUTE_READONLY);

  // Files of the user that remain do not make the close a failure, and they do not hold back the
  // clean-up of the registry.
  EXPECT_TRUE(FinishPortableClose(W(exe_), kProductName));

  EXPECT_FALSE(FileExistsA(log));
  EXPECT_EQ(ReadText(data + "notes.txt"), "mine");
  EXPECT_EQ(ReadText(data + "locked.txt"), "mine");
  EXPECT_TRUE(MakerFolderExists()) << "the folders holding them stay";
  EXPECT_FALSE(KeyExists(kMakerKeyPath));
}

TEST_F(PortableClose, SettingsTravelToTheNextRun) {
  StartRun();
  SetString(kProductKey, "LogMode", "1");
  SetDword(kProductKey, "Count", 4294967295u);
  SetString(kProductKey, "Expanded", "%TEMP%", REG_EXPAND_SZ);
  ASSERT_TRUE(FinishPortableClose(W(exe_), kProductName));
  // The key has to be gone here, so that what the second run finds can only have come through
  // settings.ini.
  EXPECT_FALSE(KeyExists(kProductKey));

  StartRun();
  EXPECT_TRUE(ReadFullLoggingSetting());
  EXPECT_EQ(DwordOf(kProductKey, "Count"), 4294967295u);
  EXPECT_FALSE(TypeOf(kProductKey, "Expanded").has_value()) << "only strings and DWORDs travel";
}

TEST_F(PortableClose, AFailedExportLeavesTheRegistryAsItWas) {
  WriteFileText(ini_, "[Settings]\r\nLogMode=0\r\n");
  const std::string log = StartRun();
  SetString(kProductKey, "LogMode", "1");
  SetString(kProductKey, "BaseUrl", "http://127.0.0.1:1");
  FileHandle lock(::CreateFileA(ini_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(lock);

  // The export is the step that decides: as it fails, the product key and the program's location
  // value both stay.
  EXPECT_FALSE(FinishPortableClose(W(exe_), kProductName));
  lock.reset();

  EXPECT_EQ(StringOf(kProductKey, "LogMode"), "1");
  EXPECT_EQ(StringOf(kProductKey, "BaseUrl"), "http://127.0.0.1:1");
  EXPECT_EQ(StringOf(kMakerKeyPath, "Vanix"), exe_);
  EXPECT_FALSE(FileExistsA(log)) << "the data folder goes whatever the export does";
  // The next start imports the old file over the registry values.
  ImportSettingsFromIni(kProductName, W(ini_));
  // The file's 0 replaces the newer 1, so that change is lost, while BaseUrl is not in the file
  // and survives in the registry.
  EXPECT_EQ(StringOf(kProductKey, "LogMode"), "0");
  EXPECT_EQ(StringOf(kProductKey, "BaseUrl"), "http://127.0.0.1:1");
}

TEST_F(PortableClose, WithTheLogBesideTheExecutableOnlyTheLogGoes) {
  ASSERT_TRUE(::CreateDirectoryA((AppData() + "Trelvik").c_str(), nullptr));
  WriteFileText(AppData() + "Trelvik\\Vanix", "a file where the folder should be");
  for (const char *name : {"readme.txt", "other.log", "photo.jpg"})
    WriteFileText(folder_ / name, "user data");
  const std::string log = StartRun();
  // Makes sure that the fallback is really in use; otherwise the checks below would say nothing
  // about the folder of the executable.
  ASSERT_EQ(log, folder_ / "Vanix.log");
  ::SetFileAttributesA(log.c_str(), FILE_ATTRIBUTE_READONLY);
  SetString(kProductKey, "LogMode", "1");

  EXPECT_TRUE(FinishPortableClose(W(exe_), kProductName));

  // Against the start, settings.ini is new, written by the export for LogMode, and the read-only
  // log is missing.
  EXPECT_EQ(folder_.Names(),
            (std::vector<std::string>{"other.log", "photo.jpg", "readme.txt", "settings.ini", "vanix.exe"}));
  EXPECT_TRUE(FileExistsA(AppData() + "Trelvik\\Vanix"));
  EXPECT_FALSE(KeyExists(kMakerKeyPath));
}

TEST_F(PortableClose, TheMakerDataFolderGoesOnlyWhenNoProgramUsesIt) {
  const std::string maker = AppData() + "Trelvik";
  struct Case {
    const char *what;
    const char *subfolder;
    const char *file;
    bool stays;
  } const cases[] = {
      {"empty", nullptr, nullptr, false},
      {"another program's folder", "\\Dustrel", nullptr, true},
      {"a file of the maker", nullptr, "\\shared.dat", true},
      {"not there at all", nullptr, nullptr, false},
  };
  for (const Case &c : cases) {
    // Each row starts without the maker's data, so a folder or file of the row before cannot keep
    // the folder alive.
    RemoveMakerData();
    // The last row is told apart by its text alone, so changing that text in the table means
    // changing it here as well.
    if (std::string(c.what) != "not there at all") {
      ASSERT_TRUE(::CreateDirectoryA(maker.c_str(), nullptr));
    }
    if (c.subfolder) {
      ASSERT_TRUE(::CreateDirectoryA((maker + c.subfolder).c_str(), nullptr));
    }
    if (c.file)
      WriteFileText(maker + c.file, "x");
    RemoveMakerDataFolderIfEmpty();
    EXPECT_EQ(MakerFolderExists(), c.stays) << c.what;
  }
}

} // namespace
} // namespace vanix::test

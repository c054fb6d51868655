/*
 * Drives the functions that keep program locations, product settings and the data folder, then
 * inspects what they left behind through the fixture's own registry and file helpers. Locations
 * are values directly under the maker key, while settings live in a product subkey beside them, so
 * the deletion tests also check that neighbouring entries survive. Within a test the calls build
 * on one another and their order matters; between tests nothing carries over, because the fixture
 * clears the state.
 */
#include "settings/SettingsStore.h"

#include <shlobj.h>

#include "SettingsFixture.h"

namespace vanix::test {
namespace {

using SettingsStore = MakerDataTest;

TEST_F(SettingsStore, FirstStartRecordsTheExecutableAndLeavesAnEmptyProductKey) {
  WriteProgramLocation(kProductName, "C:\\Apps\\Vanix\\vanix.exe");
  EXPECT_EQ(ReadProductSetting("LogMode"), "");

  EXPECT_EQ(TypeOf(kMakerKeyPath, "Vanix"), REG_SZ);
  EXPECT_EQ(StringOf(kMakerKeyPath, "Vanix"), "C:\\Apps\\Vanix\\vanix.exe");
  // The location value and the product subkey share the name Vanix; the registry keeps values and
  // subkeys apart, so neither replaces the other.
  EXPECT_EQ(SubkeyNamesOf(kMakerKeyPath), std::vector<std::string>{"Vanix"});
  ASSERT_TRUE(KeyExists(kProductKey));
  EXPECT_TRUE(ValueNamesOf(kProductKey).empty());
  EXPECT_TRUE(SubkeyNamesOf(kProductKey).empty());

  // The executable moved: the next start writes the new place.
  WriteProgramLocation(kProductName, "D:\\Elsewhere\\vanix.exe");
  EXPECT_EQ(StringOf(kMakerKeyPath, "Vanix"), "D:\\Elsewhere\\vanix.exe");
  EXPECT_EQ(ValueNamesOf(kMakerKeyPath), std::vector<std::string>{"Vanix"});
}

TEST_F(SettingsStore, OnlyTheTextOneTurnsFullLoggingOn) {
  struct Case {
    const char *text;
    DWORD type;
    bool full;
  } const cases[] = {
      {"1", REG_SZ, true},  {"01", REG_SZ, false}, {" 1", REG_SZ, false}, {"true", REG_SZ, false},
      {"0", REG_SZ, false}, {"", REG_SZ, false},   {"1 ", REG_SZ, false}, {"1", REG_EXPAND_SZ, true},
  };
  // The cases reuse one value: each write replaces both the text and the type left by the case
  // before.
  for (const Case &c : cases) {
    SetString(kProductKey, "LogMode", c.text, c.type);
    EXPECT_EQ(ReadProductSetting("LogMode"), c.text);
    EXPECT_EQ(ReadFullLoggingSetting(), c.full) << '"' << c.text << '"';
  }
  // With the whole key gone, not just the value, the answer must still be off.
  DeleteRegistryTree(HKEY_CURRENT_USER, kProductKey);
  EXPECT_FALSE(ReadFullLoggingSetting());
}

TEST_F(SettingsStore, ANonStringSettingIsAnInvalidDataTypeError) {
  // The number 1 does not count as the text "1": the plain read throws, while the logging query
  // absorbs the error and answers false.
  SetDword(kProductKey, "LogMode", 1);
  EXPECT_THROW(ReadProductSetting("LogMode"), EInvalidRegistryDataType);
  EXPECT_FALSE(ReadFullLoggingSetting());
  // These are the same bytes a REG_SZ "1" would hold, so only the stored type can cause the
  // refusal.
  const BYTE bytes[] = {'1', 0};
  SetRaw(kProductKey, "LogMode", REG_BINARY, bytes, sizeof bytes);
  EXPECT_THROW(ReadProductSetting("LogMode"), EInvalidRegistryDataType);

  SetDword(kMakerKeyPath, "Dustrel", 7);
  EXPECT_THROW(ReadProgramLocation("Dustrel"), EInvalidRegistryDataType);
}

TEST_F(SettingsStore, ProgramLocationsOfOtherPrograms) {
  EXPECT_EQ(ReadProgramLocation("Dustrel"), "");
  EXPECT_TRUE(KeyExists(kMakerKeyPath)) << "the read creates the maker key";

  SetString(kMakerKeyPath, "Dustrel", "C:\\Dustrel\\dustrel.exe");
  WriteProgramLocation(kProductName, "C:\\Vanix\\vanix.exe");
  EXPECT_EQ(ReadProgramLocation("Dustrel"), "C:\\Dustrel\\dustrel.exe");

  DeleteProgramLocation(kProductName);
  EXPECT_FALSE(TypeOf(kMakerKeyPath, "Vanix").has_value());
  EXPECT_EQ(ReadProgramLocation("Dustrel"), "C:\\Dustrel\\dustrel.exe");
  DeleteProgramLocation(kProductName); // already gone: nothing happens
}

TEST_F(SettingsStore, AFailedProgramLocationWriteIsRaised) {
  // The registry refuses value names longer than 16383 characters.
  EXPECT_THROW(WriteProgramLocation(std::string(20000, 'n'), "C:\\x.exe"), ERegistryError);
}

TEST_F(SettingsStore, LongTextsAreReadWhole) {
  // 3 + 3000 + 10 = 3013 characters, far beyond MAX_PATH, so a read through a fixed buffer of that
  // size would fail here.
  const std::string path = "C:\\" + std::string(3000, 'p') + "\\vanix.exe";
  WriteProgramLocation(kProductName, path);
  EXPECT_EQ(ReadProgramLocation(kProductName), path);
}

TEST_F(SettingsStore, DeleteProductKeyRemovesEverythingBelowIt) {
  SetString(kProductKey, "LogMode", "1");
  // Two levels of subkeys make a plain RegDeleteKey insufficient, since it refuses a key that
  // still has subkeys.
  SetDword(kProductKey + "\\Nested\\Deeper", "x", 1);
  SetString(kMakerKeyPath + std::string("\\Dustrel"), "Keep", "yes");
  DeleteProductKey(kProductName);
  EXPECT_FALSE(KeyExists(kProductKey));
  EXPECT_EQ(StringOf(kMakerKeyPath + std::string("\\Dustrel"), "Keep"), "yes");
  DeleteProductKey(kProductName); // nothing left: ignored
  DeleteProductKey("");           // never the maker key itself
  EXPECT_TRUE(KeyExists(kMakerKeyPath));
}

TEST_F(SettingsStore, DeleteMakerKeyIfEmptyKeepsWhatOtherProgramsStore) {
  struct Case {
    const char *what;
    // The lambdas capture nothing, so they convert to plain function pointers; they can call the
    // fixture's helpers because those are static.
    void (*prepare)();
    bool stays;
  } const cases[] = {
      {"empty key", [] { SetDword(kProductKey, "x", 0), DeleteRegistryTree(HKEY_CURRENT_USER, kProductKey); },
       false},
      {"another program's subkey", [] { SetString(std::string(kMakerKeyPath) + "\\Dustrel", "a", "b"); },
       true},
      {"another program's value", [] { SetString(kMakerKeyPath, "Dustrel", "C:\\d.exe"); }, true},
      {"no key at all", [] {}, false},
  };
  for (const Case &c : cases) {
    // SetUp runs once per test, not per case; without this reset, the Dustrel subkey of one case
    // would keep the key alive in the last one.
    RemoveMakerData();
    c.prepare();
    DeleteMakerKeyIfEmpty();
    EXPECT_EQ(KeyExists(kMakerKeyPath), c.stays) << c.what;
  }
}

TEST_F(SettingsStore, DataFolderIsMadeUnderTheRoamingApplicationData) {
  const std::string appData = AppData();
  ASSERT_FALSE(appData.empty());
  const std::wstring folder = GetDataFolder(L"C:\\Apps\\Vanix\\vanix.exe", kProductName);
  EXPECT_EQ(folder, W(appData + "Trelvik\\Vanix\\"));
  EXPECT_TRUE(WideDirectoryExists(AnsiToWide(appData + "Trelvik\\Vanix")));
  // A second call finds it in place.
  EXPECT_EQ(GetDataFolder(L"C:\\Apps\\Vanix\\vanix.exe", kProductName), folder);
}

TEST_F(SettingsStore, DataFolderFallsBackToTheExecutablesFolder) {
  const std::string appData = AppData();
  ASSERT_TRUE(::CreateDirectoryA((appData + "Trelvik").c_str(), nullptr));
  // A file already holding the name Vanix keeps a folder of that name from being created, which
  // forces the fallback.
  WriteFileText(appData + "Trelvik\\Vanix", "a file where the folder should be");
  EXPECT_EQ(GetDataFolder(L"C:\\Apps\\Vanix\\vanix.exe", kProductName), L"C:\\Apps\\Vanix\\");
  // The fallback must leave the blocking file in place rather than delete it to make room.
  EXPECT_TRUE(FileExistsA(appData + "Trelvik\\Vanix"));
  // Without a title the maker's shared folder is never the data folder.
  EXPECT_EQ(GetDataFolder(L"C:\\Apps\\vanix.exe", ""), L"C:\\Apps\\");
}

} // namespace
} // namespace vanix::test

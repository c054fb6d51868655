// The uninstall lookups against entries the tests write: the real registry
// under Wine, a memory registry natively (also standing in for 32-bit
// Windows, which cannot run here).
#include "identify/TallixLookups.h"
#include "identify/U_TallixFct.h"

#include "UninstallEntries.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include "support/TempFolder.h"
#endif

namespace vanix {
namespace {

using test::Kind;
using test::UninstallEntries;
using test::Value;

constexpr RegistryHive kMachine = RegistryHive::LocalMachine;
constexpr RegistryHive kUser = RegistryHive::CurrentUser;

// Plain string values; tests that need another kind of value spell it out in full.
Value Name(const std::string &text) { return {"DisplayName", text}; }
Value Version(const std::string &text) { return {"DisplayVersion", text}; }

TEST(TallixLookupsTest, HighestCleanVersion) {
  UninstallEntries entries;
  entries.Add(kMachine, false, "VxAlpha1", {Name("VxAlpha Tool"), Version("V2.1")});
  entries.Add(kMachine, false, "VxAlpha2", {Name("VxAlpha Tool Pro"), Version("2.10")});
  // Has the highest version of the three, but its name does not match, so it must not win.
  entries.Add(kMachine, false, "VxAlpha3", {Name("Other"), Version("9.0")});
  // The letter goes, then 2.10 is greater than 2.1.
  EXPECT_EQ(FindInstalledVersion(entries.Host(), "vxalpha"), "2.10");
  // The longer prefix leaves only the second entry; matching is on the start of the name, and the
  // first search shows that letter case is ignored.
  EXPECT_EQ(FindInstalledVersion(entries.Host(), "VxAlpha Tool Pro"), "2.10");
  EXPECT_EQ(FindInstalledVersion(entries.Host(), "VxNothing"), "");
}

TEST(TallixLookupsTest, DisplayNameMustBeAPlainString) {
  UninstallEntries entries;
  // This entry and the next carry higher versions than VxBeta3. If an expandable string or a
  // number were accepted as a name, 9.0 or 8.0 would come back instead of 1.0.
  entries.Add(kMachine, false, "VxBeta1",
              {{"DisplayName", "VxBeta Tool", Kind::ExpandString}, Version("9.0")});
  entries.Add(kMachine, false, "VxBeta2", {{"DisplayName", "", Kind::Dword, 7}, Version("8.0")});
  entries.Add(kMachine, false, "VxBeta3", {Name("VxBeta Tool"), Version("1.0")});
  EXPECT_EQ(FindInstalledVersion(entries.Host(), "VxBeta"), "1.0");
  // The one usable name, "VxBeta Tool", does not end in a number, so there is no version to take
  // from it.
  EXPECT_EQ(FindVersionInDisplayName(entries.Host(), "VxBeta"), "");
  // DisplayVersion is read whatever it holds.
  entries.Add(kMachine, false, "VxBeta4", {Name("VxBeta Max"), {"DisplayVersion", "", Kind::Dword, 12}});
  // The number 12 is read as the text "12" and beats 1.0.
  EXPECT_EQ(FindInstalledVersion(entries.Host(), "VxBeta"), "12");
}

TEST(TallixLookupsTest, FolderMatch) {
  UninstallEntries entries;
  // An InstallLocation decides alone, even when the icon lies in the folder.
  entries.Add(kMachine, false, "VxGamma",
              {Name("VxGamma"),
               Version("5.0"),
               {"InstallLocation", "C:\\Other"},
               {"DisPlayIcon", "C:\\Apps\\Gamma\\gamma.exe"},
               {"Publisher", "Gamma Inc"}});
  // The name matches and the icon lies in the folder, yet the InstallLocation C:\Other rules the
  // entry out.
  EXPECT_EQ(FindInstalledVersion(entries.Host(), "VxGamma", "C:\\Apps\\Gamma"), "");
  // Folders compare without regard to letter case or a trailing backslash.
  EXPECT_EQ(FindInstalledVersion(entries.Host(), "VxGamma", "c:\\other\\"), "5.0");
  EXPECT_EQ(FindInstalledNameByFolder(entries.Host(), "C:\\Apps\\Gamma\\"), "");
  EXPECT_EQ(FindPublisherByFolder(entries.Host(), "C:\\OTHER"), "Gamma Inc");

  // There is no InstallLocation here, so the folder of the icon's path, C:\Apps\Delta, decides.
  entries.Add(kMachine, false, "VxDelta",
              {Name("VxDelta Suite"),
               Version("1.5"),
               {"DisPlayIcon", "C:\\Apps\\Delta\\delta.exe"},
               {"Publisher", "Delta Ltd"}});
  EXPECT_EQ(FindInstalledNameByFolder(entries.Host(), "C:\\Apps\\Delta"), "VxDelta Suite");
  EXPECT_EQ(FindPublisherByFolder(entries.Host(), "C:\\Apps\\Delta\\"), "Delta Ltd");
  EXPECT_EQ(FindInstalledVersion(entries.Host(), "VxDelta", "C:\\Apps\\Delta"), "1.5");
  // An icon with a quote or an index is taken as it is, so it does not match.
  entries.Add(kMachine, false, "VxDelta2",
              {Name("VxDelta Quoted"), Version("3.0"), {"DisPlayIcon", "\"C:\\Apps\\Quoted\\q.exe\",0"}});
  EXPECT_EQ(FindInstalledNameByFolder(entries.Host(), "C:\\Apps\\Quoted"), "");

  // The uninstaller's folder counts for FindInstalledVersion only.
  entries.Add(kMachine, false, "VxEps",
              {Name("VxEps"), Version("4.4"), {"UninstallString", "C:\\Apps\\Eps\\unins000.exe"}});
  // The folder comes from the path of unins000.exe; the entry has neither an InstallLocation nor
  // an icon.
  EXPECT_EQ(FindInstalledVersion(entries.Host(), "VxEps", "C:\\Apps\\Eps"), "4.4");
  // The same entry stays unknown to the search by folder, which does not look at the uninstaller.
  EXPECT_EQ(FindInstalledNameByFolder(entries.Host(), "C:\\Apps\\Eps"), "");

  // The Inno Setup icon group names the product without its version.
  entries.Add(kMachine, false, "VxZeta",
              {Name("VxZeta Player 3.2"),
               {"InstallLocation", "C:\\Apps\\Zeta\\"},
               {"Inno Setup: Icon Group", "VxZeta Player"}});
  // The folder matches through InstallLocation, and the icon group is then preferred to the
  // display name, which would give "VxZeta Player 3.2".
  EXPECT_EQ(FindInstalledNameByFolder(entries.Host(), "C:\\Apps\\Zeta"), "VxZeta Player");
}

TEST(TallixLookupsTest, SecondViewAndUserHive) {
  UninstallEntries entries;
  entries.Add(kMachine, false, "VxTheta", {Name("VxTheta"), Version("1.0")});
  entries.Add(kMachine, true, "VxTheta", {Name("VxTheta"), Version("2.0")});
  // The same id exists in both views. Where the second view is read, both entries count and the
  // higher version wins; elsewhere only the first view's 1.0 is seen.
  EXPECT_EQ(FindInstalledVersion(entries.Host(), "VxTheta"), entries.SecondViewRead() ? "2.0" : "1.0");
  // This entry exists in the second view alone, so without that view the search must come back
  // empty.
  entries.Add(kMachine, true, "VxIota",
              {Name("VxIota"), Version("3.0"), {"InstallLocation", "C:\\Apps\\Iota"}});
  EXPECT_EQ(FindInstalledNameByFolder(entries.Host(), "C:\\Apps\\Iota"),
            entries.SecondViewRead() ? "VxIota" : "");

  entries.Add(kUser, false, "VxUser", {Name("VxUser Tool"), Version("7.1")});
  // FindInstalledVersion also reads the current user's hive; no entry for this name exists under
  // the machine hive.
  EXPECT_EQ(FindInstalledVersion(entries.Host(), "VxUser"), "7.1");
  EXPECT_EQ(FindVersionInDisplayName(entries.Host(), "VxUser"), ""); // HKLM only
}

#if !defined(_WIN32)
TEST(TallixLookupsTest, NoSecondViewOn32BitWindows) {
  UninstallEntries entries;
  // Must be set before the lookups run. The entry with version 2.0 is still added, so the result
  // 1.0 shows that its view is not consulted.
  entries.Memory().windows64 = false;
  entries.Add(kMachine, false, "VxTheta", {Name("VxTheta"), Version("1.0")});
  entries.Add(kMachine, true, "VxTheta", {Name("VxTheta"), Version("2.0")});
  EXPECT_EQ(FindInstalledVersion(entries.Host(), "VxTheta"), "1.0");
  // Both display names are the single word VxTheta, with no number to take a version from.
  EXPECT_EQ(FindVersionByFirstWord(entries.Host(), "VxTheta"), "");
}
#endif

TEST(TallixLookupsTest, VersionsFromDisplayNames) {
  UninstallEntries entries;
  entries.Add(kMachine, false, "VxPackA", {Name("VxPack 5.2")});
  entries.Add(kMachine, false, "VxPackB", {Name("VxPack 4.9")});
  // Starts with "VxPack" too, so a plain prefix search for that text includes it along with the
  // two packs.
  entries.Add(kMachine, false, "VxPackC", {Name("VxPacker 1.2 (x64)")});
  // "VxPacker 1.2 (x64)" ends in "64", the greatest.
  EXPECT_EQ(FindVersionInDisplayName(entries.Host(), "VxPack"), "64");
  // The prefix may reach into the version: "VxPack 4" leaves only "VxPack 4.9", so the higher 5.2
  // is not considered.
  EXPECT_EQ(FindVersionInDisplayName(entries.Host(), "VxPack 4"), "4.9");
  entries.Add(kMachine, false, "VxWordA", {Name("VxWord-Tool 3.1")});
  entries.Add(kMachine, false, "VxWordB", {Name("VxWordy 9.9")});
  // The first word ends at the hyphen, so "VxWord-Tool" matches. "VxWordy" is a different word,
  // and its higher 9.9 must not come back.
  EXPECT_EQ(FindVersionByFirstWord(entries.Host(), "vxword"), "3.1");
  entries.Add(kMachine, false, "VxLast", {Name("VxLast Wizard 12.5")});
  // The prefix may stop in the middle of a word; the result is still the last word of the full
  // name.
  EXPECT_EQ(FindLastWordByPrefix(entries.Host(), "vxlast wiz"), "12.5");
}

TEST(TallixLookupsTest, SecondWordOfTheLastEntry) {
  UninstallEntries entries;
  entries.Add(kMachine, false, "VxSecondA", {Name("VxSecond 9.0")});
  // Lower than the version before it but added later: the last match counts here, not the highest.
  // The ids end in A, B and C in the order of adding, so listing by name gives the same last
  // match.
  entries.Add(kMachine, false, "VxSecondB", {Name("VxSecond 1.0")});
  // The first word must match as a whole. If a prefix were enough, this last entry would give 5.0.
  entries.Add(kMachine, false, "VxSecondC", {Name("VxSecondary 5.0")});
  EXPECT_EQ(FindSecondWordByFirstWord(entries.Host(), "VxSecond"), "1.0");
}

TEST(TallixLookupsTest, WithBothAndWithout) {
  UninstallEntries entries;
  entries.Add(kMachine, false, "VxCodecA", {Name("VxCodec Pack 64-bit"), Version("15.0")});
  entries.Add(kMachine, false, "VxCodecB", {Name("VxCodec Pack"), Version("14.2")});
  // Both texts must occur in the name, and "64-BIT" matches "64-bit" because letter case is
  // ignored.
  EXPECT_EQ(FindInstalledVersionWithBoth(entries.Host(), "VxCodec Pack", "64-BIT"), "15.0");
  // The 64-bit entry has the higher version 15.0, so the result 14.2 proves that the unwanted text
  // excludes it.
  EXPECT_EQ(FindInstalledVersionWithout(entries.Host(), "VxCodec Pack", "64-bit"), "14.2");
}

TEST(TallixLookupsTest, KeywordVersions) {
  UninstallEntries entries;
  entries.Add(kMachine, false, "HashTab", {Name("HashTab"), Version("6.0")});
  // The version 6.0 is filled up to four parts. This check has to come before OpenHashTab is
  // added, since that entry changes the answer for the same keyword.
  EXPECT_EQ(GetProductVersionText(entries.Host(), "HASHTAB", "", "", false), "6.0.0.0");
  entries.Add(kMachine, false, "OpenHashTab", {Name("OpenHashTab"), Version("3.0")});
  // The HashTab entry is still there, but the presence of OpenHashTab now suppresses its version.
  EXPECT_EQ(GetProductVersionText(entries.Host(), "HASHTAB", "", "", false), "");
  EXPECT_EQ(GetProductVersionText(entries.Host(), "OPENHASHTAB", "", "", false), "3.0.0.0");
}

TEST(TallixLookupsTest, HighestVersionSubfolder) {
  UninstallEntries entries;
#if defined(_WIN32)
  test::TempFolder folder;
  // The names are chosen so that comparing them as text would put 99.0 above 120.0.6099.130; the
  // parts must be compared as numbers. "locales" is not a version and has to be passed over.
  for (const char *name : {"118.0.5993.88", "120.0.6099.130", "locales", "99.0"})
    ASSERT_TRUE(::CreateDirectoryA((folder / name).c_str(), nullptr));
  const std::string exe = folder / "chrome.exe";
#else
  const std::string base = "C:\\Chrome\\";
  // The memory table matches folders exactly, so the key carries the trailing backslash, and the
  // subfolders are stored as full paths. chrome.exe itself is not added, as only the folder in its
  // path is needed.
  entries.Memory().subfolders[base] = {base + "118.0.5993.88", base + "120.0.6099.130", base + "locales",
                                       base + "99.0"};
  const std::string exe = base + "chrome.exe";
#endif
  // The name loses its last dot-part.
  EXPECT_EQ(HighestVersionSubfolder(entries.Host(), exe), "120.0.6099");
}

} // namespace
} // namespace vanix

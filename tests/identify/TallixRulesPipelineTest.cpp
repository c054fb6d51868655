// The product rules inside the whole identification, under Wine: real images
// of known products copied under the names and into the folders the rules
// key on, real files beside them and real uninstall entries.
#include "FixtureFiles.h"
#include "UninstallEntries.h"

#include "support/TempFolder.h"
#include "identify/SystemTallixHost.h"
#include "identify/TallixRuleEngine.h"
#include "identify/U_TallixFct.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace vanix {
namespace {

// Copies a fixture image to temp\relative (folders made as needed).
std::string Place(const test::TempFolder &temp, const std::string &fixture, const std::string &relative) {
  const std::string target = temp / relative;
  for (std::size_t k = target.find('\\', temp.Path().size()); k != std::string::npos;
       k = target.find('\\', k + 1))
    CreateDirectoryA(target.substr(0, k).c_str(), nullptr);
  EXPECT_TRUE(CopyFileA(test::FixturePath(fixture).c_str(), target.c_str(), FALSE)) << fixture;
  return target;
}

struct Identity {
  std::string name, company, version;
};

Identity Identify(const std::string &path) {
  TallixHost &host = SystemTallixHost();
  const TDisplayedFileInfo info = GetDisplayedFileInfo(host, path);
  return {info.ProductName, info.Company, GetProductVersionText(host, path, "", "", false)};
}

TEST(RulesInPipeline, GhostscriptFinalRuleEvenForA64BitImage) {
  test::TempFolder temp;
  const Identity id = Identify(Place(temp, "rule_noresource64", "gs\\gs9.50\\bin\\gswin32.exe"));
  EXPECT_EQ(id.name, "GPL Ghostscript"); // no " (64 bits)": the final rule ends the pipeline
  EXPECT_EQ(id.version, "9.50.0.0");     // from the folder name
}

TEST(RulesInPipeline, NamesAndCompanies) {
  test::TempFolder temp;
  struct Case {
    const char *fixture, *file, *name, *company;
  } const cases[] = {
      {"rule_asustek", "a\\ac.exe", "Armoury Crate", "ASUSTeK"},
      {"rule_asus_tek", "b\\ac.exe", "Armoury Crate", "ASUS"},
      {"rule_fooinc", "c\\foo.exe", "Foo Tool", "Foo, inc."},
      {"rule_wiztree", "d\\WizTree.exe", "WizTree", "Antibody Software"},
      {"rule_plex_gmbh", "e\\Plex Media Server.exe", "Plex Media Server", "Plex, Inc."},
      {"rule_plex", "f\\Plex Media Server.exe", "Plex Media Server", "Plex"},
  };
  for (const Case &c : cases) {
    const Identity id = Identify(Place(temp, c.fixture, c.file));
    EXPECT_EQ(id.name, c.name) << c.fixture;
    EXPECT_EQ(id.company, c.company) << c.fixture;
  }
}

TEST(RulesInPipeline, OpenOfficeWriterNameAndInstalledVersion) {
  test::TempFolder temp;
  test::UninstallEntries entries;
  entries.Add(RegistryHive::LocalMachine, false, "vanix-test-ooo",
              {{"DisplayName", "OpenOffice.org 3.3"}, {"DisplayVersion", "3.3.9567"}});
  const Identity id = Identify(Place(temp, "rule_ooo_writer", "OpenOffice.org 3\\program\\swriter.exe"));
  EXPECT_EQ(id.name, "OpenOffice Writer");
  EXPECT_EQ(id.company, "OpenOffice.org");
  EXPECT_EQ(id.version, "3.3.9567.0");
}

TEST(RulesInPipeline, FirefoxEsrFromTheSecondLineOfUpdateSettings) {
  test::TempFolder temp;
  const std::string exe = Place(temp, "rule_firefox", "Mozilla Firefox\\firefox.exe");
  EXPECT_EQ(Identify(exe).name, "Firefox");
  test::WriteFileText(temp / "Mozilla Firefox\\update-settings.ini",
                      "[Settings]\r\nACCEPTED_MAR_CHANNEL_IDS=firefox-mozilla-esr\r\n");
  EXPECT_EQ(Identify(exe).name, "Firefox (ESR)");
}

TEST(RulesInPipeline, NodeReleaseLine) {
  test::TempFolder temp;
  // Another base name and no change log: no suffix, nothing run.
  EXPECT_EQ(Identify(Place(temp, "rule_node", "a\\nodejs-tool.exe")).name, "Node.js");
  const std::string node = Place(temp, "rule_node", "b\\node.exe");
  test::WriteFileText(temp / "b\\CHANGELOG.md",
                      "<a href=\"doc/changelogs/CHANGELOG_V21.md#21.5.0\">21</a><sup>Current</sup>\n"
                      "<a href=\"doc/changelogs/CHANGELOG_V20.md\">20</a><sup>LTS</sup>\n");
  EXPECT_EQ(Identify(node).name, "Node.js (LTS)");
}

TEST(RulesInPipeline, NodeRunForItsOutput) {
  // The stand-ins are built like the product as 64-bit images.
  test::TempFolder temp;
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  for (const auto &[fixture, expected] :
       {std::pair{"rule_fixture_node_current", "Node.js (Current) (64 bits)"},
        std::pair{"rule_fixture_node_lts", "Node.js (LTS) (64 bits)"}}) {
    const std::string folder = temp / fixture;
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string node = folder + "\\node.exe";
    ASSERT_TRUE(CopyFileA((FolderUpToBackslash(self) + fixture + ".exe").c_str(), node.c_str(), FALSE));
    EXPECT_EQ(Identify(node).name, expected);
  }
}

TEST(RulesInPipeline, Versions) {
  test::TempFolder temp;
  CreateDirectoryA((temp / "Chrome").c_str(), nullptr);
  CreateDirectoryA((temp / "Chrome\\118.0.5993.88").c_str(), nullptr);
  CreateDirectoryA((temp / "Chrome\\120.0.6099.130").c_str(), nullptr);
  struct Case {
    const char *fixture, *file, *version;
  } const cases[] = {
      {"rule_brave", "Brave\\brave.exe", "1.61.109.0"},
      {"rule_jv16", "jv16\\jv16PT.exe", "0.2017.0.0"},
      {"rule_chrome", "Chrome\\chrome.exe", "120.0.6099.0"},
      {"rule_farbar", "FRST\\FRST.exe", "2023.10.14.0"},
      {"rule_winzip", "WinZip\\winzip32.exe", "27.0.16466.0"},
      // Exclusive: without it the placeholder rules would keep 1.0.0.0.
      {"rule_grammarly", "Grammarly\\Grammarly.exe", "0.9.1.0"},
      // Its own sibling: no recursion, the fixed version stands.
      {"rule_airdroid", "AirDroid\\AirDroid.exe", "3.7.2.1"},
      // A helper takes the version of AirDroid.exe beside it.
      {"rule_airdroid_helper", "AirDroid\\AirDroidHelper.exe", "3.7.2.1"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Identify(Place(temp, c.fixture, c.file)).version, c.version) << c.fixture;
}

} // namespace
} // namespace vanix

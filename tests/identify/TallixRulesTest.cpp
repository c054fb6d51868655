// The rule engine's semantics and the telling rows of the name, company and
// version rules, block by block, over real files and an in-memory registry.
#include "RuleTestHost.h"

#include "util/OrmandText.h"
#include "identify/TallixCompanyRules.h"
#include "identify/TallixNameRules.h"
#include "identify/TallixRuleEngine.h"
#include "identify/TallixRules.h"
#include "identify/TallixVersionRules.h"
#include "identify/U_TallixFct.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace vanix {
namespace {

using test::RuleTestHost;

// ---- Running blocks the way the pipelines do ----------------------------------

struct Exe {
  // The three spellings of one path that the rule contexts take. The folder keeps its closing
  // backslash, so a file beside the executable is reached by plain concatenation: a path ending in
  // "nodejs\node.exe" gives a folder ending in "nodejs\" and the base name "node".
  std::string path, folder, baseName;
  // Folder and base name are both cut from the argument p, not from the path member, so the result
  // doesn't depend on the order in which the members are declared.
  explicit Exe(const std::string &p)
      : path(p), folder(FolderUpToBackslash(p)), baseName(FileNameWithoutExtension(p)) {}
};

// Runs a single name block in isolation. The name comes in by value and the context is bound to
// that local copy, so the block edits it in place and the caller's text stays as it was.
std::string NameBlock(int block, RuleTestHost &host, const std::string &path, const FileVersionInfoRec &rec,
                      std::string name) {
  const Exe exe(path);
  // The context wants the word counts worked out beforehand. Hyphens separate words in the
  // description as blanks do, while the product name is split at blanks alone, so a hyphenated
  // product name counts as one word.
  const int d = CountTokens(rec.FileDescription, " -"), p = CountTokens(rec.ProductName, " ");
  NameRuleContext ctx{host, exe.path, exe.folder, exe.baseName, rec, d, p, name};
  // There is no default branch: a number outside 1 to 6 runs no rule and hands the name back
  // unchanged, so a row that expects an unchanged name would still pass with a wrong block number.
  switch (block) {
  case 1:
    NameRuleBlock1(ctx);
    break;
  case 2:
    NameRuleBlock2(ctx);
    break;
  case 3:
    NameRuleBlock3(ctx);
    break;
  case 4:
    NameRuleBlock4(ctx);
    break;
  case 5:
    NameRuleBlock5(ctx);
    break;
  case 6:
    NameRuleBlock6(ctx);
    break;
  }
  return name;
}

// Runs the six blocks in sequence over one text, so each block sees what the earlier ones left in
// c. An expected value is therefore the outcome of the whole chain, and a new rule in a late block
// can alter a result that an early block produced.
std::string CompanyBlocks(RuleTestHost &host, const std::string &path, const std::string &name,
                          std::string c) {
  const Exe exe(path);
  CompanyRuleContext ctx{host, exe.path, exe.folder, exe.baseName, name, c};
  CompanyRuleBlock1(ctx);
  CompanyRuleBlock2(ctx);
  CompanyRuleBlock3(ctx);
  CompanyRuleBlock4(ctx);
  CompanyRuleBlock5(ctx);
  CompanyRuleBlock6(ctx);
  return c;
}

// A version block answers twice: the text it left and how it ended. The two are independent, since
// a block may change the text and still fall through, or stop and leave it empty as JDownloader
// does.
struct VersionRun {
  VersionRuleEnding ending;
  std::string v;
};

// Like the name variant, this works on a by-value copy of the text that the context refers to. The
// copy is returned with the ending, so callers can chain runs on one host without carrying a
// version over from the previous run.
VersionRun VersionBlock(int block, RuleTestHost &host, const std::string &path, const std::string &name,
                        const std::string &company, const FileVersionInfoRec &rec, std::string v) {
  const Exe exe(path);
  VersionRuleContext ctx{host, exe.path, exe.folder, exe.baseName, name, company, rec, v};
  // Block numbers are 1-based while the array starts at 0, hence the subtraction below. There is
  // no range check, so the number must lie in 1 to 5; anything else would read outside the array.
  VersionRuleEnding (*const blocks[])(VersionRuleContext &) = {
      VersionRuleBlock1, VersionRuleBlock2, VersionRuleBlock3, VersionRuleBlock4, VersionRuleBlock5};
  const VersionRuleEnding ending = blocks[block - 1](ctx);
  return {ending, v};
}

// ---- The engine -------------------------------------------------------------------

const Rule kOrderTable[] = {
    {{IfValue(Test::Equals, "tool")}, Set("First")},
    {{IfValue(Test::Equals, "First")}, Set("Second")}, // sees the first rule's result
    {{IfValue(Test::Begins, "Sec")}, Append(" Edition")},
    {{IfValue(Test::Equals, "nothing")}, Set("Never")},
    {{}, ReplaceExact("Edition", "Ed.")}, // unconditional
};

// Traced through the table, "tool" becomes "First", then "Second", then "Second Edition". The
// fourth rule doesn't match, and the unconditional fifth one shortens the text to "Second Ed.".
// Swapping the first two rows would end in "First", because the rule that looks for "First" would
// already have had its turn.
TEST(RuleEngine, EveryRuleRunsOnceInOrderAndTheLastThatAppliesWins) {
  RuleTestHost host;
  const std::string path = host.Root() + "tool.exe", empty;
  const FileVersionInfoRec rec;
  // The conditions in this table look at the value alone. The empty record, the two zero counts
  // and the two empty texts are there to complete the facts and have no influence on the outcome.
  const RuleFacts facts{path, host.Root(), "tool", rec, 0, 0, empty, empty};
  std::string value = "tool";
  RuleContext ctx{value, facts, host};
  RunBlock(kOrderTable, ctx);
  EXPECT_EQ(value, "Second Ed.");
}

const Rule kEndingTable[] = {
    {{IfValue(Test::Empty)}, Set(""), Ending::StopNonEmpty}, // sets an empty text: goes on
    {{IfValue(Test::Empty)}, Set("1.0"), Ending::FallThrough},
    {{IfValue(Test::EqualsExact, "1.0")}, Set("2.0"), Ending::Stop},
    {{}, Set("never"), Ending::Stop},
};

// The value starts empty. Rule one sets an empty text, so its StopNonEmpty doesn't take effect;
// rule two sets "1.0" and falls through; rule three matches "1.0" exactly, sets "2.0" and stops.
TEST(RuleEngine, StopEndsTheBlockAndFallThroughGoesOn) {
  RuleTestHost host;
  const std::string path = host.Root() + "tool.exe", empty;
  const FileVersionInfoRec rec;
  const RuleFacts facts{path, host.Root(), "tool", rec, 0, 0, empty, empty};
  std::string value;
  RuleContext ctx{value, facts, host};
  EXPECT_EQ(RunEndingBlock(kEndingTable, ctx), BlockEnd::Stop);
  // The last rule in the table also ends with Stop, so the returned ending alone can't tell which
  // rule ended the block. The value can: had the run gone one rule further, it would be "never".
  EXPECT_EQ(value, "2.0");
}

TEST(RuleEngine, FirstMatchStopsAtTheFirstRuleThatApplies) {
  RuleTestHost host;
  const std::string path = host.Root() + "tool.exe", empty;
  const FileVersionInfoRec rec;
  const RuleFacts facts{path, host.Root(), "tool", rec, 0, 0, empty, empty};
  std::string value = "tool";
  RuleContext ctx{value, facts, host};
  // This is the table that RunBlock turns into "Second Ed.". Here the run ends after the first
  // row, so the second never sees "First". The return value reports that some rule applied.
  EXPECT_TRUE(RunFirstMatch(kOrderTable, ctx));
  EXPECT_EQ(value, "First");
}

TEST(RuleEngine, TestsIgnoreAsciiCaseUnlessExactAndListAlternatives) {
  struct Case {
    // The qualification is needed: the body of a TEST belongs to a class derived from
    // testing::Test, so a plain Test would name that base class instead of the rule engine's
    // enumeration. The tables at namespace scope can use the short form.
    vanix::Test test;
    std::string subject;
    // A bar separates alternatives. The positive tests need one of them to match, whereas
    // NotContains needs every one to be absent: "ACDSee Pro" fails "pro|edit" on the first
    // alternative. An empty text is contained in nothing, and a question mark in a mask stands for
    // exactly one character, so "VSOSoftware" has one too few.
    std::string text;
    bool expected;
  } const cases[] = {
      {vanix::Test::Equals, "FIREFOX", "firefox", true},
      {vanix::Test::EqualsExact, "FIREFOX", "firefox", false},
      {vanix::Test::Equals, "Aurora", "Firefox|Aurora", true},
      {vanix::Test::Begins, "Zoom Meetings x", "zoom meetings", true},
      {vanix::Test::BeginsExact, "zoom", "Zoom", false},
      {vanix::Test::Ends, "Tool Setup", " setup", true},
      {vanix::Test::Contains, "My ESET Tool", "eset", true},
      {vanix::Test::ContainsExact, "My ESET Tool", "eset", false},
      {vanix::Test::ContainsExact, "x", "", false},
      {vanix::Test::NotContains, "ACDSee Pro", "pro|edit", false},
      {vanix::Test::NotContains, "ACDSee 2023", "pro|edit", true},
      {vanix::Test::Mask, "VSO-Software SARL", "*VSO?SOFTWARE*", true},
      {vanix::Test::Mask, "VSOSoftware", "*VSO?SOFTWARE*", false},
      {vanix::Test::Empty, "", "", true},
      {vanix::Test::NotEmpty, "", "", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(MatchesTest(c.test, c.subject, c.text), c.expected) << c.subject << " / " << c.text;
}

// ---- Name rules -----------------------------------------------------------------

TEST(NameRules, FinalRulesOnlyFillAnEmptyName) {
  // Final rules depend on the folder as well as the file: gswin32.exe counts below a "gs" folder
  // and not below "Tools", and EAC.exe needs its "Exact Audio Copy" folder, where a suffix such as
  // ".1" is accepted. NSIS.exe is recognised in "Tools".
  RuleTestHost host;
  const FileVersionInfoRec rec;
  struct Case {
    std::string path;
    std::string name;
    // The expected return value, which tells the pipeline whether to end here. When it is false
    // the name must come back exactly as it went in, whether it was empty or already filled.
    bool final;
    std::string expected;
  } const cases[] = {
      {"Program Files\\gs\\gs9.50\\bin\\gswin32.exe", "", true, "GPL Ghostscript"},
      {"Program Files\\gs\\gs9.50\\bin\\gswin32.exe", "Ghostscript", false, "Ghostscript"},
      {"Tools\\gswin32.exe", "", false, ""},
      {"Tools\\NSIS.exe", "", true, "NSIS"},
      {"Exact Audio Copy\\EAC.exe", "", true, "Exact Audio Copy"},
      {"Exact Audio Copy.1\\EAC.exe", "", true, "Exact Audio Copy"},
      {"Audio\\EAC.exe", "", false, ""},
  };
  for (const Case &c : cases) {
    const Exe exe(host.Root() + c.path);
    std::string name = c.name;
    NameRuleContext ctx{host, exe.path, exe.folder, exe.baseName, rec, 0, 0, name};
    EXPECT_EQ(ApplyFinalNameRules(ctx), c.final) << c.path;
    EXPECT_EQ(name, c.expected) << c.path;
  }
}

// The path and the empty record are neutral, so the name alone triggers these rules. Matching may
// ignore case and still write a fixed spelling, as "acronis trueimage" shows, so the result takes
// its capitals from the rule and not from the input.
TEST(NameRules, UnconditionalTextOperationsOfBlock1) {
  RuleTestHost host;
  const FileVersionInfoRec rec;
  const std::string path = host.Root() + "tool.exe";
  struct Case {
    std::string name, expected;
  } const cases[] = {
      {"OpenOffice.org Writer", "OpenOffice Writer"},
      {"openoffice.org writer", "openoffice.org writer"}, // that replacement is case-sensitive
      {"Sysinternals Process Explorer", "Process Explorer"},
      {"J. River Media Center", "Media Center"},
      {"G DATA Total Security", "G Data Total Security"},
      {"acronis trueimage", "Acronis True Image"},
      {"XBMC", "Kodi"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(NameBlock(1, host, path, rec, c.name), c.expected) << c.name;
}

TEST(NameRules, NovaPdfStartupBecomesDoPdfWhenThatIsInstalled) {
  RuleTestHost host;
  const std::string path = host.Root() + "novaPDF\\Startup.exe";
  // The same call is made before and after the uninstall entry is added. Nothing else changes
  // between the two, so the different name can come from the registry alone.
  EXPECT_EQ(NameBlock(1, host, path, {}, "Startup"), "novaPDF");
  host.AddUninstallEntry(RegistryHive::LocalMachine, "doPDF", {{"DisplayName", "doPDF 11 Printer"}});
  EXPECT_EQ(NameBlock(1, host, path, {}, "Startup"), "doPDF");
}

TEST(NameRules, NodeReleaseLineFromTheChangeLog) {
  RuleTestHost host;
  FileVersionInfoRec rec;
  rec.ProductVersion = "20.11.0";
  const std::string folder = host.Root() + "nodejs\\";
  const std::string lts = "<a href=\"doc/changelogs/CHANGELOG_V20.md\">20</a><sup>LTS</sup>";
  const std::string current = "<a href=\"doc/changelogs/CHANGELOG_V21.md\">21</a><sup>Current</sup>";

  // Without the change log and with another base name: nothing, nothing run.
  EXPECT_EQ(NameBlock(1, host, folder + "nodejs-helper.exe", rec, "Node.js"), "Node.js");
  EXPECT_TRUE(host.runs.empty());

  // The Current line is written first and the LTS line second. Version 20.11.0 must therefore find
  // the line for its own major number, 20, and can't just take the first release line in the file.
  // Version 18 has no line here and gets no suffix.
  host.WriteFile(folder + "CHANGELOG.md", "# Node.js\n" + current + "\n" + lts + "\n");
  EXPECT_EQ(NameBlock(1, host, folder + "node.exe", rec, "Node.js"), "Node.js (LTS)");
  rec.ProductVersion = "21.4.0";
  EXPECT_EQ(NameBlock(1, host, folder + "node.exe", rec, "Node.js"), "Node.js (Current)");
  rec.ProductVersion = "18.0.0";
  EXPECT_EQ(NameBlock(1, host, folder + "node.exe", rec, "Node.js"), "Node.js");
  EXPECT_TRUE(host.runs.empty()); // with a change log node is never run
}

TEST(NameRules, NodeReleaseLineFromNodeItself) {
  RuleTestHost host;
  FileVersionInfoRec rec;
  rec.ProductVersion = "20.11.0";
  struct Case {
    std::string output, expected;
  } const cases[] = {
      {"undefined\r\n", "Node.js (Current)"},
      {"Iron\r\n", "Node.js (LTS)"},
      {"", "Node.js"},
  };
  for (const Case &c : cases) {
    const std::string path = host.Root() + "node.exe";
    // The host looks outputs up by the lower-case path, so the key has to be folded the same way.
    // An answer of "undefined" means a release without a long-term line, a code name such as
    // "Iron" means one with it, and an empty answer leaves the name alone.
    host.outputs[LowerAscii(path)] = c.output;
    EXPECT_EQ(NameBlock(1, host, path, rec, "Node.js"), c.expected) << c.output;
  }
  // Three cases with the same path and version give three runs: an earlier answer isn't reused,
  // and an empty answer isn't followed by a second attempt.
  EXPECT_EQ(host.runs.size(), 3u);
}

TEST(NameRules, FirefoxEsrMarkerFromUpdateSettings) {
  RuleTestHost host;
  FileVersionInfoRec rec;
  rec.CompanyName = "Mozilla Corporation";
  const std::string folder = host.Root() + "Firefox\\";
  // This call has to come before the settings file is written, since it shows that company and
  // name alone don't add the marker.
  EXPECT_EQ(NameBlock(2, host, folder + "firefox.exe", rec, "Firefox"), "Firefox");
  host.WriteFile(folder + "update-settings.ini",
                 "[Settings]\r\nACCEPTED_MAR_CHANNEL_IDS=firefox-mozilla-esr\r\n");
  EXPECT_EQ(NameBlock(2, host, folder + "firefox.exe", rec, "Firefox"), "Firefox (ESR)");

  // A settings file further down is found when there is none beside the executable.
  const std::string other = host.Root() + "Portable\\";
  host.WriteFile(other + "App\\Firefox64\\update-settings.ini", "[Settings]\r\nx=esr\r\n");
  // With the company cleared, the product name "Mozilla Firefox" has to be enough. The key in this
  // settings file also differs from the one above, so the value "esr" decides and not the key in
  // front of it.
  rec.CompanyName = "";
  EXPECT_EQ(NameBlock(2, host, other + "FirefoxPortable.exe", rec, "Mozilla Firefox"),
            "Mozilla Firefox (ESR)");
}

TEST(NameRules, FlashPluginsAreNamedAfterTheirBrowser) {
  RuleTestHost host;
  const std::string r = host.Root();
  struct Case {
    std::string file, name, expected;
  } const cases[] = {
      {"Flash32_32_0_0_465.ocx", "Shockwave Flash", "Adobe Flash Player for Internet Explorer"},
      {"NPSWF32_32_0_0_465.dll", "Shockwave Flash", "Adobe Flash Player for Firefox"},
      {"pepflashplayer64_32_0_0_465.dll", "Shockwave Flash", "Adobe Flash Player for Opera/Chromium"},
      {"FlashUtil32_32_0_0_465_pepper.exe", "Shockwave Flash", "Adobe Flash Player for Opera/Chromium"},
      {"FlashUtil32_32_0_0_465_ActiveX.exe", "Shockwave Flash", "Adobe Flash Player for Internet Explorer"},
      {"flashplayer_32_sa.exe", "Shockwave Flash", "Adobe Flash Player Projector"},
      {"tool.exe", "Shockwave flash", "Shockwave flash"},
  };
  // None of these files is written to disk, so the browser is told from the file name alone.
  // FlashUtil files are told apart by their ending, "_pepper" or "_ActiveX". The last row shows
  // that the product name without a known file name changes nothing.
  for (const Case &c : cases)
    EXPECT_EQ(NameBlock(2, host, r + c.file, {}, c.name), c.expected) << c.file;

  // Block 6 gets the name that block 2 gives such a plug-in, because the blocks are run separately
  // here. The file and its version are both put in place before the call, the version under the
  // lower-case path that the host uses as its key.
  host.WriteFile(r + "NPSWF64_32_0_0_465.dll", "MZ");
  host.fileVersions[LowerAscii(r + "NPSWF64_32_0_0_465.dll")] = "32.0.0.465";
  EXPECT_EQ(NameBlock(6, host, r + "NPSWF64_32_0_0_465.dll", {}, "Adobe Flash Player for Firefox"),
            "Adobe Flash Player for Firefox (64 bits)");
}

// Version texts of a row: the fields named, the others empty.
using TextField = std::string FileVersionInfoRec::*;
// Pointers to members let a row say which record field it fills, so the table needs no
// position-dependent list of empty texts.
constexpr TextField kCompanyName = &FileVersionInfoRec::CompanyName;
constexpr TextField kFileVersion = &FileVersionInfoRec::FileVersion;
constexpr TextField kProductName = &FileVersionInfoRec::ProductName;
constexpr TextField kProductVersion = &FileVersionInfoRec::ProductVersion;

// Pairs are applied in order, so a field named twice keeps its last text. The texts are assigned
// to std::string and must not be null.
FileVersionInfoRec Texts(std::initializer_list<std::pair<TextField, const char *>> fields) {
  FileVersionInfoRec rec;
  for (const auto &[field, text] : fields)
    rec.*field = text;
  return rec;
}

// One row of a name rule block: the file (below a fresh root, with the files
// written beside it first), its version texts and the name before the block.
struct NameRow {
  int block;
  // Just a path relative to the root. The executable doesn't exist on disk unless the row lists it
  // among its files as well, as the DOSBox and qBittorrent rows do.
  std::string file;
  FileVersionInfoRec rec;
  std::string name;
  std::string expected;
  // The default lets most rows leave the files out. Contents are std::string and may hold zero
  // bytes, but a literal with zeros needs its length given, as in the qBittorrent row: 2 letters,
  // 2 zeros, 28 characters and a closing zero make 33. Without the length the text would end after
  // "MZ".
  std::vector<std::pair<std::string, std::string>> files = {};
};

// Several rows come in pairs that differ in one fact, so the rule's limit is visible: Skype 7
// against 8, DOSBox with and without Patches.txt, ACDSee with and without "Pro". The BleachBit
// pair shows that the ini file must lie beside the executable; one in a subfolder doesn't make it
// portable.
TEST(NameRules, RowsTestNameFieldsAndFiles) {
  const NameRow rows[] = {
      {1, "Skype.exe", Texts({{kProductVersion, "7.40.0.103"}}), "Skype", "Skype Classic"},
      {1, "Skype.exe", Texts({{kProductVersion, "8.1.0.1"}}), "Skype", "Skype"},
      {1, "tt.exe", Texts({{kFileVersion, "2019.41.1.1"}}), "TurboTax", "TurboTax 2019"},
      {1, "WoW\\_classic_era_\\Wow.exe", {}, "World of Warcraft ", "World of Warcraft Classic Era"},
      {1, "WoW\\_classic_\\Wow.exe", {}, "World of Warcraft", "World of Warcraft Classic"},
      {1, "7za.exe", {}, "7-Zip", "7-Zip Standalone Console"},
      {1, "kitty.exe", {}, "PuTTY", "KiTTY"},
      {1, "ps.exe", {}, "Adobe Photoshop CS6 Extended", "Adobe Photoshop"},
      {1, "ssd.exe", {}, "Samsung Magician Data Center", "Samsung Magician for Enterprise"},
      {1, "netscan.exe", Texts({{kCompanyName, "SoftPerfect Pty Ltd"}, {kProductName, "Network Scanner"}}),
       "whatever", "SoftPerfect Network Scanner"},
      {1, "DOSBox\\DOSBox.exe", {}, "DOSBox", "DOSBox", {{"DOSBox\\DOSBox.exe", "MZ"}}},
      {1,
       "DOSBox\\DOSBox.exe",
       {},
       "DOSBox",
       "DOSBox ECE",
       {{"DOSBox\\DOSBox.exe", "MZ"}, {"DOSBox\\Patches.txt", "patch list"}}},
      {1,
       "ESET\\egui.exe",
       {},
       "ESET Main GUI",
       "ESET Smart Security Premium",
       {{"ESET\\SecurityProductInformation.ini", "[x]\r\nName= ESET Smart Security Premium \r\n"}}},
      {1,
       "qbt\\qbittorrent.exe",
       {},
       "qBittorrent",
       "qBittorrent Enhanced Edition",
       {{"qbt\\qbittorrent.exe", std::string("MZ\0\0qBittorrent Enhanced Edition\0", 33)}}},
      {3, "mpc-hc64.exe", {}, "MPC-HC ", "Media Player Classic - Home Cinema"},
      {3, "ACDSee.exe", {}, "ACDSee 2023", "ACDSee"},
      {3, "ACDSee.exe", {}, "ACDSee Pro 2023", "ACDSee Pro 2023"},
      {3, "tool.exe", {}, "_4dotsFree Video Joiner", "Free Video Joiner"},
      {4, "uwt.exe", Texts({{kFileVersion, "4.8.0.0"}}), "Ultimate Windows Tweaker 4.8",
       "Ultimate Windows Tweaker 4"},
      {5, "WinMergeU.exe", Texts({{kFileVersion, "4.8.0.0"}, {kProductVersion, "2011.006.0.0"}}), "WinMerge",
       "WinMerge 2011"},
      {6,
       "cpuz\\cpuz_x64.exe",
       {},
       "CPU-Z",
       "CPU-Z ASUS ROG Edition",
       {{"cpuz\\cpuz_readme.txt", "ASUS ROG CPU-Z Readme file\r\n"}}},
      {6,
       "bb\\bleachbit.exe",
       {},
       "bleachbit",
       "BleachBit Portable",
       {{"bb\\BleachBit.ini", "[bleachbit]\r\n"}}},
      {6, "bleachbit.exe", {}, "bleachbit", "BleachBit", {{"bb\\BleachBit.ini", "[bleachbit]\r\n"}}},
  };
  for (const NameRow &row : rows) {
    SCOPED_TRACE(testing::Message() << "block " << row.block << ", " << row.file << ", " << row.name);
    // Each row needs its own host. With a shared one, files written for an earlier row would stay,
    // and a Patches.txt left in the DOSBox folder would change the result of a later row that
    // expects plain "DOSBox".
    RuleTestHost host;
    for (const auto &[file, bytes] : row.files)
      host.WriteFile(host.Root() + file, bytes);
    EXPECT_EQ(NameBlock(row.block, host, host.Root() + row.file, row.rec, row.name), row.expected);
  }
}

// ---- Company rules ------------------------------------------------------------------

TEST(CompanyRules, OneFormPerMaker) {
  // The path stays neutral, so name and company decide. An empty company can be filled from the
  // name (WizTree), a known one can be cleared (Free Software Foundation), and some rules need
  // both: "ICQ, inc." is rewritten for ICQ, while "Foo, inc." stays for another tool.
  RuleTestHost host;
  const std::string path = host.Root() + "tool.exe";
  struct Case {
    std::string name, company, expected;
  } const cases[] = {
      {"Tool", "ASUSTeK COMPUTER INC.", "ASUSTeK"},
      {"Tool", "ASUS Tek", "ASUS"},
      {"Tool", "Foo, inc.", "Foo, inc."},
      {"ICQ", "ICQ, inc.", "ICQ Inc."},
      {"WizTree", "", "Antibody Software"},
      {"Plex Media Server", "Plex GmbH", "Plex, Inc."},
      {"Tool", "Plex", "Plex"},
      {"Plex (64 bits)", "", "Plex, Inc."},
      {"Tool", "Chemtable", "Chemtable Software"},
      {"Tool", "Slysoft Inc", "RedFox"},
      {"Tool", "Free Software Foundation, Inc.", ""},
      {"Tool", "ATI Technologies Inc.", "Advanced Micro Devices, Inc."},
      {"Tool", "the VideoLAN Team", "VideoLAN Team"},
      {"Tool", "the videolan team", "the videolan team"},
      {"Tool", "VSO-Software SARL", "VSO Software"},
      {"Tool", "J. River, Inc.", "JRiver, Inc."},
      {"Tool", "Emsi Software GmbH", "Emsisoft"},
      {"Tool", "Auslogics Labs Pty Ltd", "Auslogics"},
      {"O&O Defrag", "", "O&O Software GmbH"},
      {"BlueGriffon", "Disruptive Innovations", "BlueGriffon.org"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(CompanyBlocks(host, path, c.name, c.company), c.expected) << c.company;
}

TEST(CompanyRules, PreRulesEndOnlyForExactAudioCopy) {
  RuleTestHost host;
  FileVersionInfoRec rec;
  // The deduced tuples hold pointers and a bool, not arrays, so literals of different lengths
  // still give one common type, which the braced list requires.
  for (const auto &[path, final, expected] :
       {std::tuple{"Exact Audio Copy\\EAC.exe", true, "ExactAudioCopy.org"},
        std::tuple{"Audio\\EAC.exe", false, ""}}) {
    const Exe exe(host.Root() + path);
    std::string company;
    // Pre-rules run before a company is settled: their context takes the version record where the
    // later company context takes the product name, and the company starts out empty.
    CompanyPreRuleContext ctx{host, exe.path, exe.folder, exe.baseName, rec, company};
    EXPECT_EQ(ApplyCompanyPreRules(ctx), final);
    EXPECT_EQ(company, expected);
  }
}

// ---- Version rules ------------------------------------------------------------------

TEST(VersionRules, ReshapingAdjustsTheNumbers) {
  RuleTestHost host;
  const std::string path = host.Root() + "tool.exe";
  struct Case {
    std::string name, company, v, expected;
  } const cases[] = {
      {"Brave Browser", "Brave Software, Inc.", "120.1.61.109", "1.61.109.0"},
      {"Brave Browser", "Brave Software, Inc.", "1.61.109.0", "1.61.109.0"},
      {"jv16 PowerTools", "Macecraft", "2017.0.0.0", "0.2017.0.0"},
      {"jv16 PowerTools", "Macecraft", "2017.1.0.0", "2017.1.0.0"},
      {"Skype", "Skype Technologies S.A.", "7.40.0.103", "7.40.0.103"},
      {"Internet Download Manager", "Tonec Inc.", "6.41.22.3", "6.41.22"},
      {"TextMaker", "SoftMaker Software GmbH", "2021.1030.1.1", "2021.1.1030.1"},
      {"Spybot - Search & Destroy", "Safer-Networking Ltd.", "2.9.82.4", "2.9.82.0"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(VersionBlock(5, host, path, c.name, c.company, {}, c.v).v, c.expected) << c.name << " " << c.v;
}

TEST(VersionRules, FarbarDateBecomesYearMonthDay) {
  RuleTestHost host;
  const auto run = VersionBlock(4, host, host.Root() + "FRST64.exe", "Farbar Recovery Scan Tool", "Farbar",
                                {}, "14.10.2023.0");
  EXPECT_EQ(run.ending, VersionRuleEnding::FallThrough);
  EXPECT_EQ(run.v, "2023.10.14.0");
  EXPECT_EQ(
      VersionBlock(4, host, host.Root() + "FRST64.exe", "Farbar Recovery Scan Tool", "Farbar", {}, "2.1.0.0")
          .v,
      "2.1.0.0");
}

TEST(VersionRules, ExclusiveChainRuleEndsBlock4) {
  RuleTestHost host;
  FileVersionInfoRec rec;
  rec.ProductVersion = "1.2.3";
  const auto run =
      VersionBlock(4, host, host.Root() + "Grammarly.exe", "Grammarly", "Grammarly", rec, "0.0.0.0");
  // Exclusive is distinct from Stop and FallThrough, and the caller has to treat it so: it keeps
  // the later placeholder rules from overriding the text just taken from the product version.
  EXPECT_EQ(run.ending, VersionRuleEnding::Exclusive);
  EXPECT_EQ(run.v, "1.2.3");
  rec.ProductVersion = "1.2.3 beta"; // not digits: the chain goes on
  EXPECT_EQ(
      VersionBlock(4, host, host.Root() + "Grammarly.exe", "Grammarly", "Grammarly", rec, "0.0.0.0").ending,
      VersionRuleEnding::FallThrough);
}

TEST(VersionRules, WinZipRebuildsItsVersionFromTheProductVersionText) {
  // The number in brackets becomes the third part and a zero is added as the fourth: "27.0" and
  // "16466" give "27.0.16466.0". An empty text stays empty instead of turning into a row of zeros.
  EXPECT_EQ(RebuildWinZipVersion("27.0 (16466)"), "27.0.16466.0");
  EXPECT_EQ(RebuildWinZipVersion(""), "");

  RuleTestHost host;
  FileVersionInfoRec rec;
  rec.ProductVersion = "27.0 (16466)";
  std::string v = "27.0.0.0";
  const Exe exe(host.Root() + "winzip64.exe");
  VersionRuleContext ctx{host, exe.path, exe.folder, exe.baseName, "WinZip", "WinZip", rec, v};
  // Called directly because this step isn't one of the five numbered blocks that VersionBlock can
  // select. Stop marks the rebuilt text as the result.
  EXPECT_EQ(VersionRuleRefinementStart(ctx), VersionRuleEnding::Stop);
  EXPECT_EQ(v, "27.0.16466.0");
}

TEST(VersionRules, SiblingThatIsTheExecutableItselfDoesNotRecurse) {
  RuleTestHost host;
  const std::string folder = host.Root() + "AirDroid\\";
  host.WriteFile(folder + "AirDroid.exe", "MZ");
  host.fileVersions[LowerAscii(folder + "AirDroid.exe")] = "3.7.2.1";
  // The executable is its own sibling: the block goes on.
  auto run = VersionBlock(2, host, folder + "AirDroid.exe", "AirDroid", "Sand Studio", {}, "");
  // AirDroid.exe does have a version in the host, yet v stays empty. Asking for it here would mean
  // asking for the version of the very file being identified, which could go on without end.
  EXPECT_EQ(run.ending, VersionRuleEnding::FallThrough);
  EXPECT_EQ(run.v, "");
  // A helper beside it takes the sibling's version and stops.
  host.WriteFile(folder + "AirDroidHelper.exe", "MZ");
  run = VersionBlock(2, host, folder + "AirDroidHelper.exe", "AirDroid Helper", "Sand Studio", {}, "");
  EXPECT_EQ(run.ending, VersionRuleEnding::Stop);
  EXPECT_EQ(run.v, "3.7.2.1");
}

TEST(VersionRules, StopsOfBlocks1To3) {
  RuleTestHost host;
  const std::string r = host.Root();
  // Block 1 sets v only with a digits version from the entry installed there.
  auto run = VersionBlock(1, host, r + "Unlocker\\Unlocker.exe", "Unlocker", "", {}, "");
  // Checked before the entry exists, so the 1.9.2 further down must come from the registry. The
  // entry's InstallLocation is the folder of the executable, which ties it to this copy of the
  // program.
  EXPECT_EQ(run.v, "");
  host.AddUninstallEntry(RegistryHive::LocalMachine, "Unlocker",
                         {{"DisplayName", "Unlocker 1.9.2"},
                          {"DisplayVersion", "1.9.2"},
                          {"InstallLocation", r + "Unlocker\\"}});
  run = VersionBlock(1, host, r + "Unlocker\\Unlocker.exe", "Unlocker", "", {}, "");
  EXPECT_EQ(run.v, "1.9.2");

  // Block 2: a lookup that finds nothing lets the pipeline go on; JDownloader stops in any case.
  EXPECT_EQ(VersionBlock(2, host, r + "Vuze.exe", "Vuze", "", {}, "").ending, VersionRuleEnding::FallThrough);
  EXPECT_EQ(VersionBlock(2, host, r + "JD.exe", "JDownloader", "", {}, "").ending, VersionRuleEnding::Stop);
  host.AddUninstallEntry(RegistryHive::LocalMachine, "Vuze",
                         {{"DisplayName", "Vuze"}, {"DisplayVersion", "5.7.6.0"}});
  run = VersionBlock(2, host, r + "Vuze.exe", "Vuze", "", {}, "");
  EXPECT_EQ(run.ending, VersionRuleEnding::Stop);
  EXPECT_EQ(run.v, "5.7.6.0");

  // Block 3: Google Chrome with 0.0.0.0 takes the highest version subfolder and stops.
  host.MakeFolder(r + "Chrome\\118.0.5993.88");
  host.MakeFolder(r + "Chrome\\120.0.6099.130");
  run = VersionBlock(3, host, r + "Chrome\\chrome.exe", "Google Chrome", "Google LLC", {}, "0.0.0.0");
  EXPECT_EQ(run.ending, VersionRuleEnding::Stop);
  // Of the two subfolders 120 beats 118, and the block keeps the first three numbers. A version
  // that is already filled in isn't looked up again, as the next call shows with its fourth number
  // intact.
  EXPECT_EQ(run.v, "120.0.6099");
  run = VersionBlock(3, host, r + "Chrome\\chrome.exe", "Google Chrome", "Google LLC", {}, "120.0.6099.130");
  EXPECT_EQ(run.ending, VersionRuleEnding::FallThrough);
  EXPECT_EQ(run.v, "120.0.6099.130");

  // Block 3: Ghostscript's version from its folder.
  run = VersionBlock(3, host, r + "gs\\gs9.50\\bin\\gswin32.exe", "GPL Ghostscript", "", {}, "");
  EXPECT_EQ(run.v, "9.50");
}

TEST(VersionRules, ProductLookupsReadTheRegistry) {
  RuleTestHost host;
  // Without the key the lookup answers with an empty text. Afterwards the revision decides the
  // prefix as well as the last number: 4500 gives 1.2 and 3000 gives 1.0. Overwriting the value
  // between the calls shows that the registry is read afresh.
  EXPECT_EQ(FfdshowVersion(host), "");
  host.KeyAt(RegistryHive::LocalMachine, "SOFTWARE\\GNU\\ffdshow").dwords["revision"] = 4500;
  EXPECT_EQ(FfdshowVersion(host), "1.2.4500");
  host.KeyAt(RegistryHive::LocalMachine, "SOFTWARE\\GNU\\ffdshow").dwords["revision"] = 3000;
  EXPECT_EQ(FfdshowVersion(host), "1.0.3000");

  host.AddUninstallEntry(
      RegistryHive::CurrentUser, "W10M",
      {{"DisplayName", "Windows 10 Manager"}, {"Publisher", "Yamicsoft"}, {"DisplayVersion", "v3.9.2"}});
  host.AddUninstallEntry(
      RegistryHive::CurrentUser, "Other",
      {{"DisplayName", "Windows Manager"}, {"Publisher", "Someone"}, {"DisplayVersion", "9.9"}});
  // The publisher selects the entry: "Windows Manager" from someone else, with 9.9, is passed over
  // although its version is higher. The leading "v" of "v3.9.2" is removed.
  EXPECT_EQ(YamicsoftVersion(host), "3.9.2");

  host.AddUninstallEntry(RegistryHive::LocalMachine, "OOo",
                         {{"DisplayName", "OpenOffice.org 3.3"}, {"DisplayVersion", "3.3.9567"}});
  EXPECT_EQ(OpenOfficeVersion(host), "3.3.9567");
}

TEST(RuleTables, BlocksHoldTheirRows) {
  // The counts are reported with the tables; a change shows here first.
  EXPECT_EQ(NameRuleTable(0).size(), 3u);
  EXPECT_EQ(NameRuleTable(4).size(), 1u);
  EXPECT_EQ(NameRuleTable(5).size(), 1u);
  // A table may be empty, and asking for it must still work. Whoever adds or removes a row in one
  // of the tables checked here has to change its count too.
  EXPECT_EQ(CompanyRuleTable(3).size(), 0u);
  EXPECT_EQ(VersionRuleTable(1).size(), 9u);
  EXPECT_EQ(VersionRuleTable(2).size(), 20u);
}

} // namespace
} // namespace vanix

/*
 * Checks the rules that turn probe answers about the system into text or a decision, with the
 * answers passed in as plain values, a callback or a fake, so the results do not depend on the
 * machine running the tests. The version rules go through tables of inputs and expected texts,
 * where a new case is one more row. The installed-programs rule runs against a registry held in
 * memory, and its two output lists, names and errors, are compared whole, so their order counts
 * too. The tests share constants but no changing state and do not depend on the order they run in.
 */
#include "probes/ProbeRules.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace vanix {
namespace {

TEST(ProbeRules, YesNoText) {
  EXPECT_EQ(YesNoText(true), "Yes");
  EXPECT_EQ(YesNoText(false), "No");
}

// Of these rows, only 4.10 shows the service pack changing the text: " A " gives 98SE, while "A"
// and " a " give plain 98. On 4.0 a " B " makes no difference. Numbers without a known name are
// still printed, as in "4.3 (Unknown)".
TEST(ProbeRules, Windows9xVersionText) {
  const struct {
    int major, minor;
    std::string servicePack;
    std::string expected;
  } cases[] = {
      {4, 0, "", "4.0 (95)"},      {4, 0, " B ", "4.0 (95)"},   {4, 10, " A ", "4.10 (98SE)"},
      {4, 10, "", "4.10 (98)"},    {4, 10, "A", "4.10 (98)"}, // the A must be the second character
      {4, 10, " a ", "4.10 (98)"},                            // and upper case
      {4, 90, " ", "4.90 (ME)"},   {5, 0, "", "5.0 (Unknown)"}, {4, 3, "", "4.3 (Unknown)"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Windows9xVersionText(c.major, c.minor, c.servicePack), c.expected) << c.expected;
}

// The build number matters for exactly 10.0: build 19999 is still "10.0.19999 (Windows10)", while
// 20000 turns the leading number into 11. Version 10.1 with build 22631 stays a bare "10.1", just
// as 5.2 and 6.4 get no name.
TEST(ProbeRules, WindowsNtVersionText) {
  const struct {
    std::optional<WorkstationVersion> workstation;
    int build;
    std::string expected;
  } cases[] = {
      {WorkstationVersion{5, 0}, 2195, "5.0 (Windows 2000)"},
      {WorkstationVersion{5, 1}, 2600, "5.1 (Windows XP)"},
      {WorkstationVersion{5, 2}, 3790, "5.2"},
      {WorkstationVersion{6, 0}, 6002, "6.0 (Vista)"},
      {WorkstationVersion{6, 1}, 7601, "6.1 (Seven)"},
      {WorkstationVersion{6, 2}, 9200, "6.2 (Windows8)"},
      {WorkstationVersion{6, 3}, 9600, "6.3 (Windows8.1)"},
      {WorkstationVersion{6, 4}, 9841, "6.4"},
      {WorkstationVersion{10, 0}, 19045, "10.0.19045 (Windows10)"},
      {WorkstationVersion{10, 0}, 19999, "10.0.19999 (Windows10)"},
      {WorkstationVersion{10, 0}, 20000, "11.0.20000 (Windows11)"},
      {WorkstationVersion{10, 0}, 22631, "11.0.22631 (Windows11)"},
      {WorkstationVersion{10, 0}, 0, "10.0.0 (Windows10)"}, // build number missing
      {WorkstationVersion{10, 1}, 22631, "10.1"},
      {std::nullopt, 22631, "Unknown"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(WindowsNtVersionTextFor(c.workstation, c.build), c.expected) << c.expected;
}

TEST(ProbeRules, WindowsVersionTextDispatch) {
  int ntAsked = 0;
  // Captured by reference, so the count outside the lambda shows whether the rule called it. The
  // fixed text it returns cannot be confused with a real version text.
  const auto nt = [&ntAsked] {
    ++ntAsked;
    return std::string("NT text");
  };
  EXPECT_EQ(WindowsVersionTextFor(std::nullopt, nt), "Unknown");
  EXPECT_EQ(WindowsVersionTextFor(OsVersionFacts{kPlatformWindows9x, 4, 10, " A "}, nt), "4.10 (98SE)");
  EXPECT_EQ(WindowsVersionTextFor(OsVersionFacts{0, 3, 11, ""}, nt), "Unknown"); // Win32s
  EXPECT_EQ(WindowsVersionTextFor(OsVersionFacts{3, 5, 0, ""}, nt), "Unknown");
  // Checked before the NT row below, which raises the count to 1; after that row the earlier calls
  // could no longer be judged by it.
  EXPECT_EQ(ntAsked, 0) << "the NT query is made on the NT family only";
  EXPECT_EQ(WindowsVersionTextFor(OsVersionFacts{kPlatformWindowsNt, 6, 2, ""}, nt), "NT text");
  EXPECT_EQ(ntAsked, 1);
}

// For the NT family the border lies between 5.2, which is before Vista, and 6.0, which is not.
TEST(ProbeRules, IsBeforeVista) {
  struct Case {
    std::optional<OsVersionFacts> facts;
    bool before;
  } const cases[] = {
      {OsVersionFacts{kPlatformWindows9x, 4, 90, ""}, true},
      {OsVersionFacts{kPlatformWindows9x, 6, 0, ""}, true}, // the family, whatever the numbers
      {OsVersionFacts{kPlatformWindowsNt, 5, 2, ""}, true},
      {OsVersionFacts{kPlatformWindowsNt, 6, 0, ""}, false},
      {OsVersionFacts{kPlatformWindowsNt, 10, 0, ""}, false},
      // No answer is no reason to give up TLS.
      {std::nullopt, false},
  };
  for (const Case &c : cases) {
    // A failed comparison would print just true and false; the trace adds the platform and major
    // number that tell which row it was.
    SCOPED_TRACE(c.facts ? std::to_string(c.facts->platform) + " " + std::to_string(c.facts->major) : "none");
    EXPECT_EQ(IsBeforeVistaFor(c.facts), c.before);
  }
}

// Either answer alone is enough for true.
TEST(ProbeRules, IsWindows64) {
  EXPECT_TRUE(IsWindows64For(true, false));
  EXPECT_TRUE(IsWindows64For(false, true));
  EXPECT_FALSE(IsWindows64For(false, false));
}

// A registry made of a map: key path (per hive) to its entries in order.
class FakeUninstallRegistry final : public UninstallRegistry {
public:
  // A displayName of nullopt stands for an entry without that value, which is not the same as an
  // empty one. With openable false the name is still listed, but OpenEntry gives nothing.
  struct FakeEntry {
    std::string name;
    std::optional<std::string> displayName;
    bool openable = true;
  };
  // Paths are compared as exact text and the tests store them with a trailing backslash, so the
  // code under test has to ask with the same spelling. The vector keeps the entries in the order
  // given.
  std::map<std::pair<Hive, std::string>, std::vector<FakeEntry>> keys;
  std::set<std::pair<Hive, std::string>> unopenable; // exist, but cannot be opened

  // A key in unopenable is reported as present here, while SubkeyNames does not find it in keys
  // and returns nullopt. Together they imitate a key that exists but refuses to open.
  bool KeyExists(Hive hive, const std::string &path) override {
    return keys.contains({hive, path}) || unopenable.contains({hive, path});
  }
  // A key stored without entries gives an empty list, an unknown one gives nullopt. The callers'
  // error texts depend on that difference.
  std::optional<std::vector<std::string>> SubkeyNames(Hive hive, const std::string &path) override {
    const auto found = keys.find({hive, path});
    if (found == keys.end())
      return std::nullopt;
    std::vector<std::string> names;
    for (const auto &entry : found->second)
      names.push_back(entry.name);
    return names;
  }
  // The path is the parent key, the entry name and a closing backslash, so "Locked" is found as kU
  // + "Locked\\". An unknown entry and one that is not openable both give nullopt.
  std::optional<Entry> OpenEntry(Hive hive, const std::string &path) override {
    for (const auto &[key, entries] : keys) {
      // Both hives use the path kU, so without this check an entry of the same name in the other
      // hive could answer.
      if (key.first != hive)
        continue;
      for (const auto &entry : entries)
        if (key.second + entry.name + '\\' == path)
          return entry.openable ? std::optional<Entry>(Entry{entry.displayName}) : std::nullopt;
    }
    return std::nullopt;
  }
};

const std::string kU = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const std::string kW = "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr auto kUser = UninstallRegistry::Hive::CurrentUser;
constexpr auto kMachine = UninstallRegistry::Hive::LocalMachine;

TEST(ProbeRules, ListInstalledProgramsOrderAndNames) {
  FakeUninstallRegistry registry;
  registry.keys[{kUser, kU}] = {{"UserApp", "User App 1.0"}};
  // The four entries take the four ways through the rule: a display name is listed, a missing one
  // gives way to the key name, a locked entry yields an error and no name, and an empty one is
  // listed as empty.
  registry.keys[{kMachine, kU}] = {{"{GUID-1}", "Trelvik Vanix 4.1"},
                                   {"NoName", std::nullopt},
                                   {"Locked", "never read", false},
                                   {"Empty", ""}};
  registry.keys[{kMachine, kW}] = {{"Old32", "Old 32-bit App"}};
  // Both lists start with a line in them to show that the call clears its outputs rather than
  // appending.
  std::vector<std::string> names{"left over"};
  std::vector<std::string> errors{"left over"};
  ListInstalledProgramsFrom(registry, true, names, errors);
  const std::vector<std::string> expectedNames = {"HKEY_CURRENT_USER\\" + kU,
                                                  "User App 1.0",
                                                  "HKEY_LOCAL_MACHINE\\" + kU,
                                                  "Trelvik Vanix 4.1",
                                                  "NoName",
                                                  "", // an empty DisplayName still replaces the key name
                                                  "HKEY_LOCAL_MACHINE\\" + kW,
                                                  "Old 32-bit App"};
  EXPECT_EQ(names, expectedNames);
  // The error names the entry without the trailing backslash, unlike the header lines in names.
  EXPECT_EQ(errors, std::vector<std::string>{"Unable to open HKEY_LOCAL_MACHINE\\" + kU + "Locked"});
}

TEST(ProbeRules, ListInstalledProgramsMissingKeysPerWow64Answer) {
  for (const bool windows64 : {false, true}) {
    // Built anew in each round, as are the two lists, so the second answer is not judged on what
    // the first left.
    FakeUninstallRegistry registry; // no user key, no machine keys at all
    std::vector<std::string> names;
    std::vector<std::string> errors;
    ListInstalledProgramsFrom(registry, windows64, names, errors);
    // A missing user key is skipped without a header; the machine keys always get one.
    EXPECT_EQ(names, (std::vector<std::string>{"HKEY_LOCAL_MACHINE\\" + kU, "HKEY_LOCAL_MACHINE\\" + kW}));
    std::vector<std::string> expectedErrors = {"Unable to open HKEY_LOCAL_MACHINE\\" + kU};
    if (windows64) // only 64-bit Windows has a 32-bit view to miss
      expectedErrors.push_back("Unable to open HKEY_LOCAL_MACHINE\\" + kW);
    EXPECT_EQ(errors, expectedErrors) << "windows64 = " << windows64;
  }
}

TEST(ProbeRules, ListInstalledProgramsUserKeyPresentButUnopenable) {
  FakeUninstallRegistry registry;
  registry.unopenable.insert({kUser, kU});
  // Present but without entries: it gets its header and no error. The missing 32-bit key gets a
  // header too, and no error because the WOW64 answer is false.
  registry.keys[{kMachine, kU}] = {};
  std::vector<std::string> names;
  std::vector<std::string> errors;
  ListInstalledProgramsFrom(registry, false, names, errors);
  EXPECT_EQ(names, (std::vector<std::string>{"HKEY_CURRENT_USER\\" + kU, "HKEY_LOCAL_MACHINE\\" + kU,
                                             "HKEY_LOCAL_MACHINE\\" + kW}));
  EXPECT_EQ(errors, std::vector<std::string>{"Unable to open HKEY_CURRENT_USER\\" + kU});
}

// The comparison ignores case, so the second line matches. An empty prefix matches as soon as
// there is a line, but not in an empty list, and a line shorter than the prefix does not match.
TEST(ProbeRules, AnyLineStartsWith) {
  const std::vector<std::string> lines = {"HKEY_LOCAL_MACHINE\\" + kU, "trelvik vanix 4.1", "Vanix"};
  EXPECT_TRUE(AnyLineStartsWith(lines, "Trelvik Vanix"));
  EXPECT_TRUE(AnyLineStartsWith(lines, ""));
  EXPECT_FALSE(AnyLineStartsWith(lines, "Trelvik Vanix 5"));
  EXPECT_FALSE(AnyLineStartsWith({}, ""));
  EXPECT_FALSE(AnyLineStartsWith({"Vanix"}, "Trelvik Vanix"));
}

} // namespace
} // namespace vanix

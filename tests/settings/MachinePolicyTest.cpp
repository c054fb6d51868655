// Which policy value wins, and what is made of a value that is wrong: a table
// of registry contents (both keys) and what they must come to.
#include "settings/MachinePolicy.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace vanix {
namespace {

// Lays the number out as the registry stores it, lowest byte first: 3 becomes {3, 0, 0, 0}.
RawPolicyValue Dword(std::uint32_t value) {
  return {kRegistryTypeDword,
          {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
           static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)}};
}
// Type 1 is REG_SZ, stored as two bytes a character with a two-byte null at the end; the zero high
// byte limits it to ASCII text. "1" becomes {0x31, 0, 0, 0}, four bytes like a REG_DWORD, so a
// reader that checked only the size would take it for the number 49.
RawPolicyValue Text(const std::string &text) {
  RawPolicyValue raw{1, {}};
  for (const char c : text) {
    raw.data.push_back(static_cast<std::uint8_t>(c));
    raw.data.push_back(0);
  }
  raw.data.insert(raw.data.end(), {0, 0});
  return raw;
}

// Stands in for the registry: a test fills values, then hands the object to ResolvePolicies. A
// missing entry reads as nullopt, and names must match exactly, including case.
class TableSource : public PolicySource {
public:
  std::map<std::pair<PolicyScope, std::string>, RawPolicyValue> values;
  std::optional<RawPolicyValue> Read(PolicyScope scope, std::string_view name) const override {
    // The map is keyed by std::string, so the view has to be copied into one for the lookup.
    const auto found = values.find({scope, std::string(name)});
    if (found == values.end())
      return std::nullopt;
    return found->second;
  }
};

constexpr PolicyScope M = PolicyScope::Machine;
constexpr PolicyScope U = PolicyScope::User;

// One row: the registry contents and the outcome for Passes. passes and passesScope must be set
// together, since the loop reads the scope whenever there is a value.
struct Case {
  const char *what;
  std::vector<std::tuple<PolicyScope, std::string, RawPolicyValue>> values;
  std::optional<int> passes; // the fixed value, if any
  std::optional<PolicyScope> passesScope;
  std::size_t problems;
  const char *problem = ""; // a part of the first problem
};

// Passes stands for the general rule here: each scope is judged on its own. With text in the
// machine key and 1 in the user's, the result is 1 from the user's key plus one problem that names
// the machine key.
TEST(MachinePolicy, TheMachineWinsAndAWrongValueIsIgnoredOnce) {
  const Case cases[] = {
      {"nothing set", {}, std::nullopt, std::nullopt, 0},
      {"machine alone", {{M, "Passes", Dword(1)}}, 1, M, 0},
      {"user alone", {{U, "Passes", Dword(1)}}, 1, U, 0},
      {"machine over user", {{M, "Passes", Dword(3)}, {U, "Passes", Dword(1)}}, 3, M, 0},
      {"out of range", {{M, "Passes", Dword(2)}}, std::nullopt, std::nullopt, 1, "Passes : 2 is not 1 or 3"},
      {"zero passes", {{M, "Passes", Dword(0)}}, std::nullopt, std::nullopt, 1, "0 is not 1 or 3"},
      {"huge", {{M, "Passes", Dword(0xFFFFFFFF)}}, std::nullopt, std::nullopt, 1, "4294967295 is not"},
      {"text instead of a number",
       {{M, "Passes", Text("1")}},
       std::nullopt,
       std::nullopt,
       1,
       "HKEY_LOCAL_MACHINE\\SOFTWARE\\Policies\\Trelvik\\Vanix\\Passes : of type REG_SZ, not REG_DWORD"},
      {"a wrong machine value leaves the user's policy",
       {{M, "Passes", Text("1")}, {U, "Passes", Dword(1)}},
       1,
       U,
       1,
       "HKEY_LOCAL_MACHINE"},
      {"both wrong", {{M, "Passes", Dword(7)}, {U, "Passes", Dword(9)}}, std::nullopt, std::nullopt, 2},
      {"a QWORD",
       {{U, "Passes", RawPolicyValue{11, std::vector<std::uint8_t>(8, 0)}}},
       std::nullopt,
       std::nullopt,
       1,
       "HKEY_CURRENT_USER\\SOFTWARE\\Policies\\Trelvik\\Vanix\\Passes : of type REG_QWORD"},
      {"a short DWORD",
       {{M, "Passes", RawPolicyValue{kRegistryTypeDword, {1, 0}}}},
       std::nullopt,
       std::nullopt,
       1,
       "a REG_DWORD of 2 bytes"},
      {"a long DWORD",
       {{M, "Passes", RawPolicyValue{kRegistryTypeDword, {1, 0, 0, 0, 0}}}},
       std::nullopt,
       std::nullopt,
       1,
       "of 5 bytes"},
      {"an empty binary",
       {{M, "Passes", RawPolicyValue{3, {}}}},
       std::nullopt,
       std::nullopt,
       1,
       "REG_BINARY"},
      {"a name it does not know is not read", {{M, "passes2", Dword(1)}}, std::nullopt, std::nullopt, 0},
  };
  for (const Case &c : cases) {
    TableSource source;
    for (const auto &[scope, name, raw] : c.values)
      source.values[{scope, name}] = raw;
    const Policies policies = ResolvePolicies(source);
    EXPECT_EQ(policies.passes.has_value(), c.passes.has_value()) << c.what;
    // A missing or surplus value is already reported above; the guard keeps the loop from reading
    // an empty optional.
    if (policies.passes && c.passes) {
      EXPECT_EQ(policies.passes->value, *c.passes) << c.what;
      EXPECT_EQ(policies.passes->scope, *c.passesScope) << c.what;
    }
    // ASSERT, because the first problem is indexed next. It ends the whole test, so the rows after
    // a wrong count are not run.
    ASSERT_EQ(policies.problems.size(), c.problems) << c.what;
    if (c.problems > 0) {
      EXPECT_NE(policies.problems[0].find(c.problem), std::string::npos)
          << c.what << ": " << policies.problems[0];
    }
    // Problems do not count as policies: with 7 and 9 in the two keys there are two problems, and
    // Any() is still false.
    EXPECT_EQ(policies.Any(), c.passes.has_value()) << c.what;
  }
}

// Every value: what it fixes, and what each of its numbers does.
TEST(MachinePolicy, EachValueFixesItsSetting) {
  // Each row sets one value and checks every setting, so a policy that spills over into another
  // setting shows up. The remaining columns hold what applies with no policy at all.
  struct Effect {
    const char *name;
    std::uint32_t value;
    bool fullLogging; // with the user's LogMode "1"
    bool logFile;
    int passes; // with vanixc -p 3 asked
    bool update, wipe, verb;
    EventTrailLevel trail; // of an installed copy
  };
  constexpr auto S = EventTrailLevel::Summaries;
  // Some rows, such as Passes 3 or UpdateCheck 1, give the same effects as no policy. For those
  // only the PolicyLines check at the end proves that the value was read.
  const Effect effects[] = {
      {"LogMode", 0, false, true, 3, true, true, true, S},
      {"LogMode", 1, true, true, 3, true, true, true, S},
      {"LogMode", 2, false, false, 3, true, true, true, S},
      {"Passes", 1, true, true, 1, true, true, true, S},
      {"Passes", 3, true, true, 3, true, true, true, S},
      {"UpdateCheck", 0, true, true, 3, false, true, true, S},
      {"UpdateCheck", 1, true, true, 3, true, true, true, S},
      {"FreeSpaceWipe", 0, true, true, 3, true, false, true, S},
      {"FreeSpaceWipe", 1, true, true, 3, true, true, true, S},
      {"ExplorerVerbRegistration", 0, true, true, 3, true, true, false, S},
      {"ExplorerVerbRegistration", 1, true, true, 3, true, true, true, S},
      {"EventTrail", 0, true, true, 3, true, true, true, EventTrailLevel::Off},
      {"EventTrail", 1, true, true, 3, true, true, true, S},
      {"EventTrail", 2, true, true, 3, true, true, true, EventTrailLevel::FailedItems},
  };
  for (const Effect &e : effects) {
    // A policy has the same effects from either key; only the root name in its line differs.
    for (const PolicyScope scope : {M, U}) {
      TableSource source;
      source.values[{scope, e.name}] = Dword(e.value);
      const Policies p = ResolvePolicies(source);
      const std::string what = std::string(e.name) + "=" + std::to_string(e.value);
      EXPECT_TRUE(p.problems.empty()) << what;
      EXPECT_EQ(FullLoggingWith(p, true), e.fullLogging) << what;
      EXPECT_EQ(LogFileAllowed(p), e.logFile) << what;
      EXPECT_EQ(PassesWith(p, 3), e.passes) << what;
      EXPECT_EQ(UpdateCheckAllowed(p), e.update) << what;
      EXPECT_EQ(FreeSpaceWipeAllowed(p), e.wipe) << what;
      EXPECT_EQ(ExplorerVerbRegistrationAllowed(p, false), e.verb) << what;
      // With ExplorerVerbRegistration at 0 the call above gives false and this one true: the value
      // binds the program but not an installer.
      EXPECT_TRUE(ExplorerVerbRegistrationAllowed(p, true)) << what << ": an installer may";
      EXPECT_EQ(EventTrailWith(p, false), e.trail) << what;
      // One value set must give one line, and the line is indexed next, hence ASSERT.
      ASSERT_EQ(PolicyLines(p).size(), 1u) << what;
      EXPECT_EQ(PolicyLines(p)[0], "Policy : " + std::string(e.name) + " = " + std::to_string(e.value) +
                                       " (" + PolicyRootName(scope) + ")");
    }
  }
}

TEST(MachinePolicy, WithoutPoliciesTheUserDecides) {
  const Policies none;
  EXPECT_FALSE(FullLoggingWith(none, false));
  EXPECT_TRUE(FullLoggingWith(none, true));
  EXPECT_TRUE(LogFileAllowed(none));
  // Without a policy the number asked for is used, and 3 when none is given.
  EXPECT_EQ(PassesWith(none), 3);
  EXPECT_EQ(PassesWith(none, 1), 1);
  EXPECT_EQ(PassesOptionRefusal(none, 1), "");
  EXPECT_EQ(EventTrailWith(none, false), EventTrailLevel::Summaries);
  EXPECT_EQ(EventTrailWith(none, true), EventTrailLevel::Off) << "a portable copy leaves no trace";
  EXPECT_TRUE(PolicyLines(none).empty());
}

TEST(MachinePolicy, PassesAgainstThePolicyAreRefused) {
  Policies one;
  // The policy is filled in by hand, so this test depends on neither ResolvePolicies nor a source.
  one.passes = Fixed<int>{1, M};
  EXPECT_EQ(PassesOptionRefusal(one, 1), "") << "the same number is no conflict";
  // The whole sentence is compared: it names the refused option, the number in force and the key
  // it comes from. A change of wording must be made here too.
  EXPECT_EQ(PassesOptionRefusal(one, 3),
            "-p 3 is refused: the number of passes is set by your organisation's policy to 1 pass "
            "(Passes in HKEY_LOCAL_MACHINE\\SOFTWARE\\Policies\\Trelvik\\Vanix)");
  Policies three;
  three.passes = Fixed<int>{3, U};
  // The other half of the wording: the plural for 3, and the user's key when the policy comes from
  // there.
  EXPECT_NE(PassesOptionRefusal(three, 1).find("to 3 passes (Passes in HKEY_CURRENT_USER"),
            std::string::npos);
  // A portable copy obeys an event trail policy like an installed one.
  Policies trail;
  // With no policy a portable copy gets Off, as the test above shows; a fixed level takes
  // precedence over that.
  trail.eventTrail = Fixed<EventTrailLevel>{EventTrailLevel::FailedItems, M};
  EXPECT_EQ(EventTrailWith(trail, true), EventTrailLevel::FailedItems);
}

// The text names what a policy takes away or imposes. UpdateCheck 1 and FreeSpaceWipe 1 forbid
// nothing and give no text, while Passes is named even at 3, the number used without a policy.
TEST(MachinePolicy, TheUserIsToldWhatIsFixed) {
  struct TextCase {
    std::vector<std::pair<std::string, std::uint32_t>> values;
    const char *text;
  } const cases[] = {
      {{}, ""},
      {{{"Passes", 3},
        {"LogMode", 0},
        {"EventTrail", 1},
        {"ExplorerVerbRegistration", 0}}, // nothing a user sees
       "Set by your organisation's policy: 3 overwrite passes."},
      {{{"UpdateCheck", 1}, {"FreeSpaceWipe", 1}}, ""},
      {{{"Passes", 1}, {"LogMode", 2}, {"UpdateCheck", 0}, {"FreeSpaceWipe", 0}, {"EventTrail", 2}},
       "Set by your organisation's policy: 1 overwrite pass, no activity log file, no update check, no "
       "free-space wipe, files that fail are named in the system's event log."},
      {{{"LogMode", 1}}, "Set by your organisation's policy: every step logged."},
  };
  for (const TextCase &c : cases) {
    TableSource source;
    // The values go into the machine key only; the sentence does not say which key a policy came
    // from.
    for (const auto &[name, value] : c.values)
      source.values[{M, name}] = Dword(value);
    EXPECT_EQ(FixedSettingsText(ResolvePolicies(source)), c.text);
  }
}

TEST(MachinePolicy, EveryValueHasItsNumbers) {
  for (const PolicyValueDefinition &definition : PolicyValueDefinitions())
    EXPECT_FALSE(definition.allowed.empty()) << definition.name;
  // A seventh definition fails here until the count is raised. The effects table above names the
  // same six values and does not grow by itself, so a new value needs its rows there as well.
  EXPECT_EQ(PolicyValueDefinitions().size(), 6u);
}

} // namespace
} // namespace vanix

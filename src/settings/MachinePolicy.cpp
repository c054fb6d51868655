/*
 * Turns raw registry values into one set of fixed settings, then answers questions about that set.
 * ResolvePolicies walks the definition table, reads each value through the source it is given, and
 * keeps the first valid one along with the scope it came from. Bad values end up as lines in the
 * problems list. The remaining functions take the finished Policies, read no source and change
 * nothing, so a caller resolves once and passes the result around.
 */
#include "settings/MachinePolicy.h"

#include <algorithm>

namespace vanix {
namespace {

// Joins the numbers for a message, with "or" before the last: {1, 3} gives "1 or 3" and {0, 1, 2}
// gives "0, 1 or 2".
std::string AllowedText(const std::vector<std::uint32_t> &allowed) {
  std::string text;
  for (std::size_t at = 0; at < allowed.size(); ++at) {
    if (at > 0)
      text += at + 1 == allowed.size() ? " or " : ", ";
    text += std::to_string(allowed[at]);
  }
  return text;
}

// Used only in the message about a wrong type; a number without a name here still shows, as in
// "type 5".
std::string TypeName(std::uint32_t type) {
  switch (type) {
  case 0:
    return "REG_NONE";
  case 1:
    return "REG_SZ";
  case 2:
    return "REG_EXPAND_SZ";
  case 3:
    return "REG_BINARY";
  case 4:
    return "REG_DWORD";
  case 7:
    return "REG_MULTI_SZ";
  case 11:
    return "REG_QWORD";
  default:
    return "type " + std::to_string(type);
  }
}

// The value's number when it is a REG_DWORD of four bytes holding one of the
// allowed numbers; otherwise why not, in `problem`.
std::optional<std::uint32_t> CheckedValue(const RawPolicyValue &raw, const PolicyValueDefinition &definition,
                                          std::string &problem) {
  if (raw.type != kRegistryTypeDword) {
    problem = "of type " + TypeName(raw.type) + ", not REG_DWORD";
    return std::nullopt;
  }
  // The type alone does not guarantee the length, so this check must come before the four bytes
  // are indexed below.
  if (raw.data.size() != 4) {
    problem = "a REG_DWORD of " + std::to_string(raw.data.size()) + " bytes";
    return std::nullopt;
  }
  // The bytes are stored lowest first: 03 00 00 00 gives 3. Each is widened to unsigned before its
  // shift, since a byte promoted to a signed int could be shifted into the sign bit.
  const std::uint32_t value =
      static_cast<std::uint32_t>(raw.data[0]) | static_cast<std::uint32_t>(raw.data[1]) << 8 |
      static_cast<std::uint32_t>(raw.data[2]) << 16 | static_cast<std::uint32_t>(raw.data[3]) << 24;
  if (std::find(definition.allowed.begin(), definition.allowed.end(), value) == definition.allowed.end()) {
    problem = std::to_string(value) + " is not " + AllowedText(definition.allowed);
    return std::nullopt;
  }
  return value;
}

// The machine's valid value, else the user's policy's valid value; every
// value ignored on the way is a problem.
std::optional<Fixed<std::uint32_t>> Resolve(const PolicySource &source,
                                            const PolicyValueDefinition &definition,
                                            std::vector<std::string> &problems) {
  // The order of this list is the precedence. An invalid machine value does not block the user's:
  // the loop notes the problem and goes on. Once the machine's value is valid, the user's is not
  // read, so a bad one there goes unreported.
  for (const PolicyScope scope : {PolicyScope::Machine, PolicyScope::User}) {
    const std::optional<RawPolicyValue> raw = source.Read(scope, definition.name);
    if (!raw)
      continue;
    std::string problem;
    if (const std::optional<std::uint32_t> value = CheckedValue(*raw, definition, problem))
      return Fixed<std::uint32_t>{*value, scope};
    problems.push_back(std::string("Policy value ignored : ") + PolicyRootName(scope) + "\\" +
                       kPolicyKeyPath + "\\" + definition.name + " : " + problem);
  }
  return std::nullopt;
}

// Converts the number to the field's own type and keeps its scope; with no raw value the field
// stays empty, which the functions below read as "no policy".
template <class T, class Convert>
void Take(std::optional<Fixed<T>> &field, const std::optional<Fixed<std::uint32_t>> &raw, Convert convert) {
  if (raw)
    field = Fixed<T>{convert(raw->value), raw->scope};
}

// A missing policy allows; only a fixed value of 0 forbids.
template <class T> bool AllowedUnless(const std::optional<Fixed<T>> &fixed) { return !fixed || fixed->value; }

} // namespace

const std::vector<PolicyValueDefinition> &PolicyValueDefinitions() {
  // Built once, on the first call. The order here is also the order in which problems are
  // reported.
  static const std::vector<PolicyValueDefinition> definitions = {
      {kPolicyLogMode, {0, 1, 2}},    {kPolicyPasses, {1, 3}},       {kPolicyUpdateCheck, {0, 1}},
      {kPolicyFreeSpaceWipe, {0, 1}}, {kPolicyExplorerVerb, {0, 1}}, {kPolicyEventTrail, {0, 1, 2}},
  };
  return definitions;
}

Policies ResolvePolicies(const PolicySource &source) {
  Policies policies;
  for (const PolicyValueDefinition &definition : PolicyValueDefinitions()) {
    const std::optional<Fixed<std::uint32_t>> raw = Resolve(source, definition, policies.problems);
    // As a string_view the name is compared by its characters, where two plain char pointers would
    // compare addresses. A value added to the table also needs a branch below, or it is read and
    // checked but then dropped.
    const std::string_view name = definition.name;
    const auto yes = [](std::uint32_t value) { return value != 0; };
    if (name == kPolicyLogMode)
      Take(policies.logMode, raw, [](std::uint32_t value) { return static_cast<PolicyLogMode>(value); });
    else if (name == kPolicyPasses)
      Take(policies.passes, raw, [](std::uint32_t value) { return static_cast<int>(value); });
    else if (name == kPolicyUpdateCheck)
      Take(policies.updateCheck, raw, yes);
    else if (name == kPolicyFreeSpaceWipe)
      Take(policies.freeSpaceWipe, raw, yes);
    else if (name == kPolicyExplorerVerb)
      Take(policies.explorerVerbRegistration, raw, yes);
    else if (name == kPolicyEventTrail)
      Take(policies.eventTrail, raw, [](std::uint32_t value) { return static_cast<EventTrailLevel>(value); });
  }
  return policies;
}

// A policy decides in both directions: Standard or Off gives false even when the user asked for
// full logging.
bool FullLoggingWith(const Policies &policies, bool userFullLogging) {
  if (policies.logMode)
    return policies.logMode->value == PolicyLogMode::Full;
  return userFullLogging;
}

bool LogFileAllowed(const Policies &policies) {
  return !policies.logMode || policies.logMode->value != PolicyLogMode::Off;
}

// A fixed number replaces the requested one without a word: with Passes fixed at 1, a request for
// 3 yields 1. PassesOptionRefusal supplies the message for that case.
int PassesWith(const Policies &policies, std::optional<int> requested) {
  if (policies.passes)
    return policies.passes->value;
  return requested.value_or(3);
}

std::string PassesOptionRefusal(const Policies &policies, int requested) {
  if (!policies.passes || policies.passes->value == requested)
    return {};
  const int fixed = policies.passes->value;
  return "-p " + std::to_string(requested) + " is refused: the number of passes is " + kFixedByPolicy +
         " to " + std::to_string(fixed) + (fixed == 1 ? " pass" : " passes") + " (" + kPolicyPasses + " in " +
         PolicyRootName(policies.passes->scope) + "\\" + kPolicyKeyPath + ")";
}

bool UpdateCheckAllowed(const Policies &policies) { return AllowedUnless(policies.updateCheck); }

bool FreeSpaceWipeAllowed(const Policies &policies) { return AllowedUnless(policies.freeSpaceWipe); }

bool ExplorerVerbRegistrationAllowed(const Policies &policies, bool administrator) {
  return administrator || AllowedUnless(policies.explorerVerbRegistration);
}

// A policy also applies to a portable copy; only the default depends on `portable`.
EventTrailLevel EventTrailWith(const Policies &policies, bool portable) {
  if (policies.eventTrail)
    return policies.eventTrail->value;
  return portable ? EventTrailLevel::Off : EventTrailLevel::Summaries;
}

const char *PolicyRootName(PolicyScope scope) {
  return scope == PolicyScope::Machine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

// Names only what departs from normal use: LogMode 0, an event trail of 0 or 1, or an update check
// fixed at 1 adds no part. The Explorer verb policy is left out altogether.
std::string FixedSettingsText(const Policies &policies) {
  std::vector<std::string> parts;
  if (policies.passes)
    parts.push_back(policies.passes->value == 1 ? "1 overwrite pass" : "3 overwrite passes");
  if (policies.logMode && policies.logMode->value == PolicyLogMode::Off)
    parts.push_back("no activity log file");
  if (policies.logMode && policies.logMode->value == PolicyLogMode::Full)
    parts.push_back("every step logged");
  if (!UpdateCheckAllowed(policies))
    parts.push_back("no update check");
  if (!FreeSpaceWipeAllowed(policies))
    parts.push_back("no free-space wipe");
  if (policies.eventTrail && policies.eventTrail->value == EventTrailLevel::FailedItems)
    parts.push_back("files that fail are named in the system's event log");
  if (parts.empty())
    return {};
  std::string text = "Set by your organisation's policy: ";
  for (std::size_t at = 0; at < parts.size(); ++at)
    text += (at > 0 ? ", " : "") + parts[at];
  return text + ".";
}

std::vector<std::string> PolicyLines(const Policies &policies) {
  std::vector<std::string> lines;
  // A generic lambda, because the fields hold different Fixed types; the cast prints a bool or an
  // enumeration as the number the registry holds, so a forbidden update check reads "UpdateCheck =
  // 0".
  const auto add = [&](const char *name, const auto &fixed) {
    if (fixed)
      lines.push_back(std::string("Policy : ") + name + " = " +
                      std::to_string(static_cast<int>(fixed->value)) + " (" + PolicyRootName(fixed->scope) +
                      ")");
  };
  add(kPolicyLogMode, policies.logMode);
  add(kPolicyPasses, policies.passes);
  add(kPolicyUpdateCheck, policies.updateCheck);
  add(kPolicyFreeSpaceWipe, policies.freeSpaceWipe);
  add(kPolicyExplorerVerb, policies.explorerVerbRegistration);
  add(kPolicyEventTrail, policies.eventTrail);
  return lines;
}

} // namespace vanix

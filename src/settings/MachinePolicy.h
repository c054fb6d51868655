#pragma once

// The values an administrator fixes for every user of a machine (or for one
// user), without a Windows call: which values exist, what each may hold, and
// which one wins. They live under SOFTWARE\Policies\Trelvik\Vanix, in
// HKEY_LOCAL_MACHINE (the machine's) and in HKEY_CURRENT_USER (the user's
// policy key, which only an administrator may write): the machine's value
// wins over the user's policy, and both over the user's own settings, in
// portable mode too (settings.ini only ever fills the user's settings).
//
// The values are outside input: one of another type than REG_DWORD or
// outside its values is ignored as if it were not there, and said once in
// the problems, never thrown.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vanix {

inline constexpr char kPolicyKeyPath[] = "SOFTWARE\\Policies\\Trelvik\\Vanix";

// The registry's type numbers, as the policy values are read.
inline constexpr std::uint32_t kRegistryTypeDword = 4;

enum class PolicyScope { Machine, User };

// One value as the registry holds it.
struct RawPolicyValue {
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
};

// Where the values are read from: the registry, or a table in a test.
class PolicySource {
public:
  virtual ~PolicySource() = default;
  // Nothing when the value (or the key) is not there.
  virtual std::optional<RawPolicyValue> Read(PolicyScope scope, std::string_view name) const = 0;
};

// The activity log as a policy fixes it.
enum class PolicyLogMode : std::uint32_t {
  Standard = 0, // information and errors
  Full = 1,     // every step
  Off = 2,      // no log file: nothing of a run is written to the disk
};

// What goes to the system's Application event log.
enum class EventTrailLevel : std::uint32_t {
  Off = 0,
  Summaries = 1,   // one event per run and per free-space wipe: counts, no file names
  FailedItems = 2, // and one event per failed item, with its name and why
};

// Every value the program reads, with the numbers it may hold.
struct PolicyValueDefinition {
  const char *name;
  std::vector<std::uint32_t> allowed;
};
const std::vector<PolicyValueDefinition> &PolicyValueDefinitions();

inline constexpr char kPolicyLogMode[] = "LogMode";
inline constexpr char kPolicyPasses[] = "Passes";
inline constexpr char kPolicyUpdateCheck[] = "UpdateCheck";
inline constexpr char kPolicyFreeSpaceWipe[] = "FreeSpaceWipe";
inline constexpr char kPolicyExplorerVerb[] = "ExplorerVerbRegistration";
inline constexpr char kPolicyEventTrail[] = "EventTrail";

template <class T> struct Fixed {
  T value;
  PolicyScope scope;
};

struct Policies {
  std::optional<Fixed<PolicyLogMode>> logMode;
  std::optional<Fixed<int>> passes; // 1 or 3
  std::optional<Fixed<bool>> updateCheck;
  std::optional<Fixed<bool>> freeSpaceWipe;
  std::optional<Fixed<bool>> explorerVerbRegistration;
  std::optional<Fixed<EventTrailLevel>> eventTrail;
  // One line per value ignored, for the log (and the event trail):
  // "Policy value ignored : HKEY_LOCAL_MACHINE\...\Passes : 2 is not one of 1, 3".
  std::vector<std::string> problems;

  bool Any() const {
    return logMode || passes || updateCheck || freeSpaceWipe || explorerVerbRegistration || eventTrail;
  }
};

Policies ResolvePolicies(const PolicySource &source);

// --- What the policies make of the user's settings ---

// Every step is logged: the policy's mode, else the user's LogMode "1".
bool FullLoggingWith(const Policies &policies, bool userFullLogging);
// False when a policy turns the log file off.
bool LogFileAllowed(const Policies &policies);
// The passes of an erase run: a policy's, else `requested` (vanixc -p),
// else 3.
int PassesWith(const Policies &policies, std::optional<int> requested = std::nullopt);
// Why vanixc refuses `-p N`: a policy fixes another number. Empty when it
// may go on (no policy, or the same number).
std::string PassesOptionRefusal(const Policies &policies, int requested);
bool UpdateCheckAllowed(const Policies &policies);
bool FreeSpaceWipeAllowed(const Policies &policies);
// `vanix.exe register` and `unregister`: refused to a user whom a policy
// forbids them; an administrator (an installer) still may.
bool ExplorerVerbRegistrationAllowed(const Policies &policies, bool administrator);
// Without a policy: run summaries on an installed copy; nothing from a
// portable one, which leaves no trace on the machines it visits.
EventTrailLevel EventTrailWith(const Policies &policies, bool portable);

// "HKEY_LOCAL_MACHINE" or "HKEY_CURRENT_USER".
const char *PolicyRootName(PolicyScope scope);
// What a user is told of a fixed value: "set by your organisation".
inline constexpr char kFixedByPolicy[] = "set by your organisation's policy";
// What the window's status line says at start-up of the fixed values a user
// notices: "Set by your organisation's policy: 1 overwrite pass, no update
// check." Empty when none of them is fixed.
std::string FixedSettingsText(const Policies &policies);
// One line per value in force, for the log header:
// "Policy : Passes = 1 (HKEY_LOCAL_MACHINE)".
std::vector<std::string> PolicyLines(const Policies &policies);

} // namespace vanix

#pragma once

// The decisions behind the environment probes, as functions of what the
// system reported, so that every Windows family and both WOW64 answers can be
// checked on any machine. The probes that ask the system are in OrmandProbes.h.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vanix {

// "Yes" or "No".
std::string YesNoText(bool flag);

// Platform identifiers of the version query.
constexpr int kPlatformWindows9x = 1;
constexpr int kPlatformWindowsNt = 2;

// Major and minor version of the workstation query.
struct WorkstationVersion {
  int major = 0;
  int minor = 0;
};

// The version text of the Windows 95 family, such as "4.10 (98SE)".
std::string Windows9xVersionText(int major, int minor, std::string_view servicePack);
// The version text of the NT family from the workstation version (nothing when
// it could not be read) and the build number, such as "11.0.22631 (Windows11)".
std::string WindowsNtVersionTextFor(std::optional<WorkstationVersion> workstation, int build);
// The whole decision of the version text, given the version query's answer
// (nothing when it failed). The NT text is asked for only on the NT family.
struct OsVersionFacts {
  int platform = 0;
  int major = 0;
  int minor = 0;
  std::string servicePack;
};
std::string WindowsVersionTextFor(std::optional<OsVersionFacts> facts,
                                  const std::function<std::string()> &ntVersionText);

// Older than Vista: the Windows 95 family, or an NT version below 6, as the
// system's version query reported it. When the query failed (which no
// supported system does) the answer is no: the caller then tries TLS rather
// than drop to plain http on a guess.
bool IsBeforeVistaFor(std::optional<OsVersionFacts> facts);

// 64-bit Windows: a 64-bit process can only run there; a 32-bit one knows it
// from running under WOW64.
bool IsWindows64For(bool processIs64Bit, bool runsUnderWow64);

// Read access to the uninstall entries of the registry, in whichever view the
// caller chose. Paths are relative to the hive and end with a backslash.
class UninstallRegistry {
public:
  enum class Hive { CurrentUser, LocalMachine };
  struct Entry {
    std::optional<std::string> displayName; // a REG_SZ DisplayName value, when there is one
  };

  virtual ~UninstallRegistry() = default;
  virtual bool KeyExists(Hive hive, const std::string &path) = 0;
  // The key's subkey names in registry order; nothing when it cannot be opened.
  virtual std::optional<std::vector<std::string>> SubkeyNames(Hive hive, const std::string &path) = 0;
  // One entry; nothing when its key cannot be opened.
  virtual std::optional<Entry> OpenEntry(Hive hive, const std::string &path) = 0;
};

// Fills names with a header line per source and the display name (or else the
// key name) of every entry, and errors with the keys that could not be opened.
// windows64 decides whether a missing Wow6432Node key is worth an error line.
void ListInstalledProgramsFrom(UninstallRegistry &registry, bool windows64, std::vector<std::string> &names,
                               std::vector<std::string> &errors);

// True when some line begins with the prefix, ignoring ASCII case.
bool AnyLineStartsWith(const std::vector<std::string> &lines, std::string_view prefix);

} // namespace vanix

/*
 * Turns facts handed in by the caller into version texts, yes-or-no answers and the list of
 * installed programs, without calling Windows itself. The version text is chosen by platform
 * first: the Windows 95 family is decoded here at once, while the NT text comes from a callback.
 * The program list walks a fixed table of registry sources through the UninstallRegistry
 * interface, and ListSource adds each one's lines to the shared names and errors.
 */
#include "probes/ProbeRules.h"

#include "util/OrmandText.h"

#include <algorithm>

namespace vanix {
namespace {

std::string MajorMinor(int major, int minor) { return std::to_string(major) + '.' + std::to_string(minor); }

// The closing backslash matters, because subkey names are appended directly to these paths.
constexpr char kUninstall[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr char kUninstallWow[] = "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

struct UninstallSource {
  UninstallRegistry::Hive hive;
  const char *label;
  const char *path;
  // When set, an absent key is passed over without even a header line.
  bool onlyWhenPresent;
  // When clear, a key that can't be opened leaves its header line but no error.
  bool reportOpenFailure;
};

void ListSource(UninstallRegistry &registry, const UninstallSource &source, std::vector<std::string> &names,
                std::vector<std::string> &errors) {
  const std::string key = std::string(source.label) + source.path;
  // The header goes in before the key is opened, so it stays even when nothing can be listed under
  // it.
  names.push_back(key);
  const auto subkeys = registry.SubkeyNames(source.hive, source.path);
  if (!subkeys) {
    if (source.reportOpenFailure)
      errors.push_back("Unable to open " + key);
    return;
  }
  for (const std::string &subkey : *subkeys) {
    const auto entry = registry.OpenEntry(source.hive, source.path + subkey + '\\');
    if (!entry) {
      errors.push_back("Unable to open " + key + subkey);
      // One unreadable entry costs only its own line; the rest of the source is still listed.
      continue;
    }
    // Only a missing name is replaced by the key's name; one that exists but is empty is listed as
    // an empty line.
    names.push_back(entry->displayName.value_or(subkey));
  }
}

} // namespace

std::string YesNoText(bool flag) { return flag ? "Yes" : "No"; }

std::string Windows9xVersionText(int major, int minor, std::string_view servicePack) {
  std::string suffix = " (Unknown)";
  // Windows 98 Second Edition reports " A " as its service pack text, so the letter is at index 1.
  // The size test guards that index: an empty text gives "4.10 (98)".
  if (major == 4 && minor == 0)
    suffix = " (95)";
  else if (major == 4 && minor == 10)
    suffix = (servicePack.size() >= 2 && servicePack[1] == 'A') ? " (98SE)" : " (98)";
  else if (major == 4 && minor == 90)
    suffix = " (ME)";
  return MajorMinor(major, minor) + suffix;
}

std::string WindowsNtVersionTextFor(std::optional<WorkstationVersion> workstation, int build) {
  if (!workstation)
    return "Unknown";
  const auto [major, minor] = *workstation;
  const std::string text = MajorMinor(major, minor);
  struct Row {
    int major, minor;
    const char *suffix;
  };
  static constexpr Row kRows[] = {
      {5, 0, " (Windows 2000)"}, {5, 1, " (Windows XP)"}, {6, 0, " (Vista)"},
      {6, 1, " (Seven)"},        {6, 2, " (Windows8)"},   {6, 3, " (Windows8.1)"},
  };
  for (const Row &row : kRows)
    if (row.major == major && row.minor == minor)
      return text + row.suffix;
  // Windows 11 reports 10.0 too; only the build number tells them apart.
  if (major == 10 && minor == 0)
    return build < 20000 ? "10.0." + std::to_string(build) + " (Windows10)"
                         : "11.0." + std::to_string(build) + " (Windows11)";
  // Versions outside the table and other than 10.0 get the bare number: 5.2 gives "5.2".
  return text;
}

std::string WindowsVersionTextFor(std::optional<OsVersionFacts> facts,
                                  const std::function<std::string()> &ntVersionText) {
  if (!facts)
    return "Unknown";
  if (facts->platform == kPlatformWindows9x)
    return Windows9xVersionText(facts->major, facts->minor, facts->servicePack);
  // The callback is not run on other platforms or after a failed query, so its cost and its
  // failures stay with NT.
  if (facts->platform == kPlatformWindowsNt)
    return ntVersionText();
  return "Unknown";
}

bool IsBeforeVistaFor(std::optional<OsVersionFacts> facts) {
  if (!facts)
    return false;
  // NT 5.1 gives true because 5 is below 6; 6.0, which is Vista itself, gives false.
  return facts->platform == kPlatformWindows9x || facts->major < 6;
}

bool IsWindows64For(bool processIs64Bit, bool runsUnderWow64) { return processIs64Bit || runsUnderWow64; }

void ListInstalledProgramsFrom(UninstallRegistry &registry, bool windows64, std::vector<std::string> &names,
                               std::vector<std::string> &errors) {
  using Hive = UninstallRegistry::Hive;
  // Earlier contents are dropped, so the caller may reuse its vectors.
  names.clear();
  errors.clear();
  // The per-user entries count only when the user has any; the 32-bit view's
  // entries exist only on 64-bit Windows, so their absence elsewhere is normal.
  const UninstallSource sources[] = {
      {Hive::CurrentUser, "HKEY_CURRENT_USER\\", kUninstall, true, true},
      {Hive::LocalMachine, "HKEY_LOCAL_MACHINE\\", kUninstall, false, true},
      {Hive::LocalMachine, "HKEY_LOCAL_MACHINE\\", kUninstallWow, false, windows64},
  };
  // The table's order is the order of the output. On 32-bit Windows the Wow6432Node header still
  // appears, with no entries and no error under it.
  for (const UninstallSource &source : sources) {
    // A key that passes this test can still fail to open for listing, which asks for its own
    // access; that leaves a header and an error line.
    if (source.onlyWhenPresent && !registry.KeyExists(source.hive, source.path))
      continue;
    ListSource(registry, source, names, errors);
  }
}

bool AnyLineStartsWith(const std::vector<std::string> &lines, std::string_view prefix) {
  return std::any_of(lines.begin(), lines.end(),
                     [prefix](const std::string &line) { return StartsText(line, prefix); });
}

} // namespace vanix

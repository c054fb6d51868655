#pragma once

// Read-only lookups in the uninstall entries of the registry (both hives, and
// the 32-bit entries under Wow6432Node on 64-bit Windows), and the highest
// version-like subfolder beside an executable. Every lookup answers with a
// text, empty when nothing qualifies.
#include "identify/TallixHost.h"

#include <string>

namespace vanix {

std::string FindInstalledVersion(TallixHost &host, const std::string &name, const std::string &folder = {});
std::string FindInstalledVersionWithBoth(TallixHost &host, const std::string &a, const std::string &b);
std::string FindInstalledVersionWithout(TallixHost &host, const std::string &a, const std::string &b);
std::string FindVersionInDisplayName(TallixHost &host, const std::string &name);
std::string FindVersionByFirstWord(TallixHost &host, const std::string &word);
std::string FindSecondWordByFirstWord(TallixHost &host, const std::string &word);
std::string FindLastWordByPrefix(TallixHost &host, const std::string &prefix);
std::string FindInstalledNameByFolder(TallixHost &host, const std::string &folder);
std::string FindPublisherByFolder(TallixHost &host, const std::string &folder);
std::string HighestVersionSubfolder(TallixHost &host, const std::string &path);

// Building blocks, exposed for the rules and the tests.
// DisplayVersion without a leading "v" and trimmed.
std::string CleanDisplayVersion(const std::string &displayVersion);
// The digits and dots that end a DisplayName ("Tool 1.2 (x64)" gives "64").
std::string TrailingNumber(const std::string &displayName);

} // namespace vanix

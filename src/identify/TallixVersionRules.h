#pragma once

// The version rules: the five blocks of the version pipeline and the product
// steps inside its generic refinement (TallixRules.h), held as tables for
// TallixRuleEngine, with the product lookups and the reshaping of numbers.
#include "identify/TallixHost.h"
#include "identify/TallixRuleEngine.h"

#include <span>
#include <string>

namespace vanix {

// Blocks 1 to 5.
std::span<const Rule> VersionRuleTable(int block);

// Product lookups on top of the installed-program lookups.
std::string FfdshowVersion(TallixHost &host);
std::string YamicsoftVersion(TallixHost &host);
std::string OpenOfficeVersion(TallixHost &host);
std::string MalwarebytesVersion(TallixHost &host, const std::string &folder, bool antiRansomware);

// WinZip writes "27.0 (16466)": the build in brackets becomes the third number.
std::string RebuildWinZipVersion(const std::string &productVersion);

} // namespace vanix

#pragma once

// A value of an INI file beside an executable, read the way the profile
// functions read it (section and key ignoring case, the value trimmed and
// freed of one pair of surrounding quotes), but through the identification's
// host so that it works on any file the rules are shown.
#include "identify/TallixHost.h"

#include <string>
#include <vector>

namespace vanix {

std::string IniValueFromLines(const std::vector<std::string> &lines, const std::string &section,
                              const std::string &key);
std::string IniFileValue(TallixHost &host, const std::string &path, const std::string &section,
                         const std::string &key);

} // namespace vanix

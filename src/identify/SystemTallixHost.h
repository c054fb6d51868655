#pragma once

// The identification on the running system: files through the wide path
// functions, the registry through the 64-bit view on 64-bit Windows.
#include "identify/TallixHost.h"
#include "identify/TallixTypes.h"

#include <string>

namespace vanix {

// The host of this process; stateless, so one for everybody.
TallixHost &SystemTallixHost();

// The entry points as the update check calls them, on the running system.
TDisplayedFileInfo GetDisplayedFileInfo(const std::string &path);
std::string GetProductVersionText(const std::string &path, const std::string &name, const std::string &company,
                                  bool raw);

} // namespace vanix

#pragma once

// The NT-family version text, from the workstation query and a build number.
#include "probes/ProbeRules.h"

#include <optional>
#include <string>

namespace vanix {

// Major and minor version from the local workstation information (level 100);
// nothing when the query fails.
std::optional<WorkstationVersion> ReadWorkstationVersion();

// Tests only: answers the workstation query in place of the system (a failing
// query cannot be caused for real here); nullptr gives the system back.
using WorkstationQuery = std::optional<WorkstationVersion> (*)();
void SetWorkstationQueryForTesting(WorkstationQuery query);

// For example "6.1 (Seven)" or "11.0.22631 (Windows11)"; "Unknown" when the
// workstation information cannot be read.
std::string GetWindowsNtVersionText(int build);

} // namespace vanix

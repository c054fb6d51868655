#pragma once

// The company rules: the six blocks that ApplyCompanyRules runs
// (TallixRules.h), held as tables for TallixRuleEngine.
#include "identify/TallixRuleEngine.h"

#include <span>

namespace vanix {

// Blocks 1 to 6; a block without rows is empty.
std::span<const Rule> CompanyRuleTable(int block);

} // namespace vanix

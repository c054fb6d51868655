#pragma once

// The product name rules: the final rules and the six blocks that the name
// pipeline runs (TallixRules.h), held as tables for TallixRuleEngine.
#include "identify/TallixRuleEngine.h"

#include <span>

namespace vanix {

// Block 0 is the list of final rules; 1 to 6 are the blocks.
std::span<const Rule> NameRuleTable(int block);

} // namespace vanix

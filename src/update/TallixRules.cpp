// The product rules. These defaults apply no rule at all: every file gets the
// generic answer of the pipelines.
#include "update/TallixRules.h"

namespace vanix {

// Returns false and leaves the context as the caller filled it; the six blocks below are just as
// passive.
bool ApplyFinalNameRules(NameRuleContext &) { return false; }
void NameRuleBlock1(NameRuleContext &) {}
void NameRuleBlock2(NameRuleContext &) {}
void NameRuleBlock3(NameRuleContext &) {}
void NameRuleBlock4(NameRuleContext &) {}
void NameRuleBlock5(NameRuleContext &) {}
void NameRuleBlock6(NameRuleContext &) {}

// The same for the company rules: false, and no field of the context is read or changed.
bool ApplyCompanyPreRules(CompanyPreRuleContext &) { return false; }
void CompanyRuleBlock1(CompanyRuleContext &) {}
void CompanyRuleBlock2(CompanyRuleContext &) {}
void CompanyRuleBlock3(CompanyRuleContext &) {}
void CompanyRuleBlock4(CompanyRuleContext &) {}
void CompanyRuleBlock5(CompanyRuleContext &) {}
void CompanyRuleBlock6(CompanyRuleContext &) {}

// A version block must name its ending, unlike the name and company blocks; each one here answers
// FallThrough with the context unchanged.
VersionRuleEnding VersionRuleBlock1(VersionRuleContext &) { return VersionRuleEnding::FallThrough; }
VersionRuleEnding VersionRuleBlock2(VersionRuleContext &) { return VersionRuleEnding::FallThrough; }
VersionRuleEnding VersionRuleBlock3(VersionRuleContext &) { return VersionRuleEnding::FallThrough; }
VersionRuleEnding VersionRuleBlock4(VersionRuleContext &) { return VersionRuleEnding::FallThrough; }
VersionRuleEnding VersionRuleRefinementStart(VersionRuleContext &) { return VersionRuleEnding::FallThrough; }
// Takes a flag and a text besides the context and ignores both. Its signature has to stay in step
// with the header.
void VersionRuleAfterBothTexts(VersionRuleContext &, bool, const std::string &) {}
void VersionRuleBeforeOneZeroChecks(VersionRuleContext &) {}
VersionRuleEnding VersionRuleBlock5(VersionRuleContext &) { return VersionRuleEnding::FallThrough; }

} // namespace vanix

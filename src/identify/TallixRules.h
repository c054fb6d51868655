#pragma once

// The places where the product rules plug into the three identification
// pipelines (U_TallixFct). Each function is one rule block, called at one
// fixed step of its pipeline; the pipelines own everything between the blocks.
// The rules themselves are tables in TallixNameRules.cpp, TallixCompanyRules.cpp
// and TallixVersionRules.cpp, run by TallixRuleEngine.
//
// A rule reads the context and changes only the value it is given by
// reference (the name, the company or the version text). Within a block every
// rule is tried once, in list order, with no early exit: the last rule that
// applies wins. The rules reach the system only through the host.
#include "identify/TallixHost.h"
#include "identify/TallixTypes.h"

#include <string>

namespace vanix {

// ---- Product name (DetermineProductName) -------------------------------------

struct NameRuleContext {
  TallixHost &host;
  const std::string &path;     // the executable's (mapped) path
  const std::string &folder;   // its folder, with trailing backslash
  const std::string &baseName; // its file name without extension
  const FileVersionInfoRec &rec;
  int d;             // words of FileDescription (" - " joined, at " -")
  int p;             // words of ProductName (" - " joined, at " ")
  std::string &name; // the current name: the one value a name rule changes
};

// Right after the generic selection of a name. True when a final rule set the
// name: it is then the result and no later step runs (not even the 64-bit mark).
bool ApplyFinalNameRules(NameRuleContext &context);
void NameRuleBlock1(NameRuleContext &context); // before the http:// test
void NameRuleBlock2(NameRuleContext &context); // before the name is trimmed
void NameRuleBlock3(NameRuleContext &context); // after the trim
void NameRuleBlock4(NameRuleContext &context); // after the bitness marker is cut
void NameRuleBlock5(NameRuleContext &context); // after the trailing version word is cut
void NameRuleBlock6(NameRuleContext &context); // after the generic suffixes, before the 64-bit mark

// ---- Company (DetermineCompany, ApplyCompanyRules) ---------------------------

struct CompanyPreRuleContext {
  TallixHost &host;
  const std::string &path;
  const std::string &folder;
  const std::string &baseName;
  const FileVersionInfoRec &rec;
  std::string &company; // CompanyName so far (", LLC" already made empty)
};

// Once per DetermineCompany, before the first ApplyCompanyRules. True when a
// final pre-rule decided: the company is then the result as it stands.
bool ApplyCompanyPreRules(CompanyPreRuleContext &context);

struct CompanyRuleContext {
  TallixHost &host;
  const std::string &path;
  const std::string &folder;
  const std::string &baseName;
  const std::string &name; // product name (DetermineProductName when the caller gave none)
  std::string &company;    // the current company text c: the one value a company rule changes
};

void CompanyRuleBlock1(CompanyRuleContext &context); // after the first trim
void CompanyRuleBlock2(CompanyRuleContext &context); // after a trailing "(R)" sign is removed
void CompanyRuleBlock3(CompanyRuleContext &context); // after "Open Source" is cleared
void CompanyRuleBlock4(CompanyRuleContext &context); // after "companyname" is cleared
void CompanyRuleBlock5(CompanyRuleContext &context); // after the licence sentence is cleared
void CompanyRuleBlock6(CompanyRuleContext &context); // after "G DATA" becomes "G Data"

// ---- Version (DetermineProductVersion) ----------------------------------------

// How a version block ends the pipeline.
enum class VersionRuleEnding {
  FallThrough, // v changed or not; the pipeline goes on
  Stop,        // v is the result of the whole pipeline
  Exclusive,   // block 4 only: v stands, the refinement from the version
               // strings and block 5 are skipped (elsewhere it acts as Stop)
};

struct VersionRuleContext {
  TallixHost &host;
  const std::string &path;
  const std::string &folder;
  const std::string &baseName;
  const std::string &name;       // as given, or from GetDisplayedFileInfo when none was given
  const std::string &company;    // idem
  const FileVersionInfoRec &rec; // empty before block 4 (it is read just before)
  std::string &v;                // the current version text: the one value a version rule changes
};

// Only when the file has content; the pipeline stops when v is not empty afterwards.
VersionRuleEnding VersionRuleBlock1(VersionRuleContext &context);
// Before the fixed file version is read (sibling files, lookups).
VersionRuleEnding VersionRuleBlock2(VersionRuleContext &context);
// After v was set from the fixed file version.
VersionRuleEnding VersionRuleBlock3(VersionRuleContext &context);
// The chain, after the record was read.
VersionRuleEnding VersionRuleBlock4(VersionRuleContext &context);
// The product steps inside the generic refinement:
// first, before the FileVersion text is looked at (Stop ends the pipeline);
VersionRuleEnding VersionRuleRefinementStart(VersionRuleContext &context);
// after the step that takes ProductVersion or FileVersion when both agree;
// replaced tells whether that step changed v, before is v as it was before it;
void VersionRuleAfterBothTexts(VersionRuleContext &context, bool replaced, const std::string &before);
// the one product step between that step and the "1.0.0.0" checks.
void VersionRuleBeforeOneZeroChecks(VersionRuleContext &context);
// Block 5, rules that adjust the result (Stop ends the pipeline at once).
VersionRuleEnding VersionRuleBlock5(VersionRuleContext &context);

} // namespace vanix

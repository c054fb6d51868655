/*
 * Holds the company rules as tables of conditions and actions, grouped into numbered blocks that
 * the company pipeline runs in order. Each block wrapper goes through RunCompanyBlock, which packs
 * the context into the general rule types and hands the matching table to RunBlock. Conditions
 * look at the company text being worked on, the product name or the file's base name, and actions
 * rewrite the company text. The pre-rules stand apart as plain code, because they look at the
 * version record and the folder.
 */
#include "identify/TallixCompanyRules.h"

#include "util/OrmandText.h"
#include "identify/TallixLookups.h"
#include "identify/TallixRules.h"
#include "identify/U_TallixFct.h"
#include "identify/TallixCleaners.h"

#include <string>

namespace vanix {

namespace {

using S = Subject;
using T = Test;

// Short forms for the tables: C tests the company text being worked on, ProductIs the product
// name. The empty default serves tests that need no text, such as T::Empty.
constexpr Cond C(T t, std::string_view text = {}) { return IfValue(t, text); }
constexpr Cond ProductIs(T t, std::string_view text) { return If(t, S::Name, text); }

// ---- Conditions and actions that are not a table row ------------------------

bool PartitionWizardInstalled(const RuleContext &c) {
  return !FindLastWordByPrefix(c.host, "MiniTool Partition Wizard").empty();
}

// "am" followed by a version ("am812.exe").
bool ArtMoneyBaseName(const RuleContext &c) {
  // The prefix test runs first and guarantees the two characters that substr(2) skips. "am812"
  // leaves "812"; a bare "am" passes too, since IsDigitsAndDots accepts an empty text.
  return StartsText(c.facts.baseName, "am") && IsDigitsAndDots(c.facts.baseName.substr(2));
}

// A company written "Foo, inc." becomes "Foo Inc.".
bool IcqIncorporated(const RuleContext &c) {
  const std::string &v = c.value;
  // ", inc." has six characters. The size test stands first so that the subtraction cannot wrap,
  // and it demands at least one character before the ending.
  return v.size() > 6 && ContainsText("icq", v) && LowerAscii(v.substr(v.size() - 6)) == ", inc.";
}

bool RewriteIncorporated(RuleContext &c) {
  // Relies on IcqIncorporated having matched, since a value shorter than six characters would wrap
  // the length. "ICQ, Inc." keeps its first three characters and becomes "ICQ Inc.".
  c.value = TrimText(c.value.substr(0, c.value.size() - 6)) + " Inc.";
  return true;
}

// Compares a copy, so the value keeps its question marks until the rule sets the name. This
// catches marks inside the word, as in "Aus?logics", which the plain search for "auslogics"
// misses.
bool AuslogicsWithoutMarks(const RuleContext &c) { return ReplaceAll(c.value, "?", "") == "Auslogics"; }

// ---- The tables ---------------------------------------------------------------

const Rule kBlock1[] = {
    {{C(T::Empty), If(T::Equals, S::BaseName, "partitionwizard"), IfCheck(PartitionWizardInstalled)},
     Set("MiniTool Solution Ltd.")},
    {{ProductIs(T::Contains, "WizTree"), C(T::Empty)}, Set("Antibody Software")},
    {{C(T::Empty), ProductIs(T::Contains, "PowerPanel")}, Set("Cyber Power Systems, Inc.")},
    {{C(T::Empty), ProductIs(T::Contains, "ArtMoney"), IfCheck(ArtMoneyBaseName)}, Set("System SoftLab")},
    {{C(T::Begins, "Chemtable ")}, Set("Chemtable Software")},
    {{C(T::Equals, "Chemtable")}, Set("Chemtable Software")},
    {{C(T::Begins, "RStudio")}, Set("RStudio, PBC")},
    {{C(T::Begins, "Open Whisper Systems")}, Set("Signal Messenger, LLC")},
    {{ProductIs(T::Begins, "O&O"), C(T::Begins, "")}, Set("O&O Software GmbH")},
    {{C(T::Contains, "SQUARE ENIX")}, Set("SQUARE ENIX")},
    {{ProductIs(T::Contains, "SRWare Iron")}, Set("SRWare")},
};

const Rule kBlock2[] = {
    {{If(T::Equals, S::NameNo64, "Plex"), C(T::Empty)}, Set("Plex, Inc.")},
    {{C(T::Begins, "Plex ")}, Set("Plex, Inc.")},
    {{C(T::Begins, "Slysoft")}, Set("RedFox")},
    {{C(T::Begins, "Free Software Foundation")}, ClearValue()},
};

// The two "ASUS" rows do not overlap: the first asks for a space right after the word, which
// "ASUSTeK" does not have.
const Rule kBlock6[] = {
    {{C(T::Contains, "auslogics")}, Set("Auslogics")},
    {{IfCheck(AuslogicsWithoutMarks)}, Set("Auslogics")},
    {{C(T::Begins, "ATI Tech|AMD|Advance Micro Devices")}, Set("Advanced Micro Devices, Inc.")},
    {{IfCheck(IcqIncorporated)}, Call(RewriteIncorporated)},
    {{C(T::EqualsExact, "the VideoLAN Team|VideoLAN")}, Set("VideoLAN Team")},
    {{C(T::Mask, "*VSO?SOFTWARE*")}, Set("VSO Software")},
    {{C(T::ContainsExact, "J. River, Inc.")}, Set("JRiver, Inc.")},
    {{C(T::Begins, "ipswitch")}, Set("Ipswitch, Inc.")},
    {{If(T::EqualsExact, S::Name, "BlueGriffon")}, Set("BlueGriffon.org")},
    {{C(T::Contains, "wondershare")}, Set("Wondershare")},
    {{C(T::Contains, "emsi soft")}, Set("Emsisoft")},
    {{C(T::Contains, "emsisoft")}, Set("Emsisoft")},
    {{C(T::Begins, "ASUS ")}, Set("ASUS")},
    {{C(T::Begins, "ASUSTeK")}, Set("ASUSTeK")},
};

// Blanks for the facts that company rules are not given. At namespace scope they outlive every
// RuleFacts built from them.
const std::string kNone;
const FileVersionInfoRec kNoRecord;

void RunCompanyBlock(int block, CompanyRuleContext &context) {
  // The version record, both numbers and the last text are blank here, so a company rule that
  // tested them would see no data from the file. Such a check belongs in ApplyCompanyPreRules,
  // which gets the real record.
  const RuleFacts facts{context.path, context.folder, context.baseName, kNoRecord, 0, 0, context.name, kNone};
  RuleContext ctx{context.company, facts, context.host};
  RunBlock(CompanyRuleTable(block), ctx);
}

} // namespace

std::span<const Rule> CompanyRuleTable(int block) {
  switch (block) {
  case 1:
    return kBlock1;
  case 2:
    return kBlock2;
  case 6:
    return kBlock6;
  }
  // Blocks 3, 4 and 5 have no table and get an empty span, so their calls in the pipeline apply no
  // rules. A new table needs its case above.
  return {};
}

// True ends the search with context.company as the answer; false lets the pipeline go on with
// whatever context.company now holds.
bool ApplyCompanyPreRules(CompanyPreRuleContext &context) {
  const FileVersionInfoRec &rec = context.rec;
  // A record with these names describes the NW.js runtime rather than the program built on it, so
  // the publisher is looked up by folder. If none is found, the company stays as it was.
  if (ContainsText("NW.JS", rec.CompanyName) && ContainsText("NWJS", rec.ProductName)) {
    const std::string publisher = FindPublisherByFolder(context.host, context.folder);
    if (!publisher.empty())
      context.company = publisher;
  }
  if (context.company.empty() && SameText(context.baseName, "EAC")) {
    // Works on a copy without the trailing backslash, so that the last part of the path is the
    // folder's own name: "C:\Tools\Exact Audio Copy\" is compared as "Exact Audio Copy".
    std::string folder = context.folder;
    if (!folder.empty() && folder.back() == '\\')
      folder.pop_back();
    // The short base name is not enough alone. An "EAC" in any other folder falls through to the
    // normal rules with its company still empty.
    if (SameText(FileNameWithoutExtension(folder), "Exact Audio Copy")) {
      context.company = "ExactAudioCopy.org";
      return true;
    }
  }
  return false;
}

// ApplyCompanyRules calls these in numeric order with clean-ups in between, so moving a rule to
// another block also changes which clean-ups have run before it.
void CompanyRuleBlock1(CompanyRuleContext &context) { RunCompanyBlock(1, context); }
void CompanyRuleBlock2(CompanyRuleContext &context) { RunCompanyBlock(2, context); }
void CompanyRuleBlock3(CompanyRuleContext &context) { RunCompanyBlock(3, context); }
void CompanyRuleBlock4(CompanyRuleContext &context) { RunCompanyBlock(4, context); }
void CompanyRuleBlock5(CompanyRuleContext &context) { RunCompanyBlock(5, context); }
void CompanyRuleBlock6(CompanyRuleContext &context) { RunCompanyBlock(6, context); }

} // namespace vanix

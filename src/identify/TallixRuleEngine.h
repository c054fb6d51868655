#pragma once

// The product rules as data: tables of condition and action records and the
// one small engine that runs them. A table is a block of independent rules
// run once each in list order; every rule whose conditions hold acts on the
// current text, so when several apply the last one wins. Rules that do not
// fit a row are small named functions that a row calls.
//
// Everything the rules read outside the version resource (files beside the
// executable, uninstall entries, the executable's own output) goes through
// the identification's TallixHost, so the engine runs natively and, under
// Wine, on the real things.
#include "identify/TallixHost.h"
#include "identify/TallixText.h"
#include "identify/TallixTypes.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vanix {

// The fixed facts about one file that every rule may test.
// The pipelines hand these over; they outlive the block run.
struct RuleFacts {
  const std::string &path;     // mapped path
  const std::string &folder;   // with its trailing backslash
  const std::string &baseName; // file name without extension
  const FileVersionInfoRec &rec;
  int d = 0;                  // description word count
  int p = 0;                  // product word count
  const std::string &name;    // product name given to company and version rules
  const std::string &company; // company given to version rules
};

// The working state of one block run: the text the rules change (the name,
// the company or the version) and what they read.
struct RuleContext {
  std::string &value;
  const RuleFacts &facts;
  TallixHost &host;
};

enum class Subject : std::uint8_t {
  Value,       // the text being worked on
  Name,        // the product name given to company and version rules
  NameNo64,    // the same without a trailing " (64 bits)"
  Company,     // the company given to version rules
  BaseName,    // file name without extension
  FileName,    // file name with extension
  Folder,      // folder with trailing backslash
  Path,        // full path
  CompanyName, // record fields
  FileDescription,
  InternalName,
  LegalCopyright,
  OriginalFilename,
  ProductName,
  ProductVersion,
  FileVersion,
};

enum class Test : std::uint8_t {
  Always,
  Equals, // ignoring ASCII case; text may list alternatives as "a|b|c"
  EqualsExact,
  Begins,
  BeginsExact,
  Ends,
  Contains,
  ContainsExact,
  NotEquals,
  NotEqualsExact,
  NotBegins,
  NotContains,
  Empty,
  NotEmpty,
  Mask,     // "*" any run, "?" one character, ignoring case
  MajorIn,  // major number of the subject's version value in [lo, hi]
  ReleaseIs // release number equals lo
};

using RuleCheck = bool (*)(const RuleContext &);
using RuleProc = bool (*)(RuleContext &); // true when it set the value

struct Cond {
  Test test = Test::Always;
  Subject subject = Subject::Value;
  std::string_view text{};
  int lo = 0;
  int hi = 0;
  RuleCheck check = nullptr; // a condition that is not a row
};

enum class Act : std::uint8_t {
  None,
  Set,          // value <- text
  Append,       // value += text
  Prepend,      // value <- text + value
  RemovePrefix, // ignoring case
  RemoveSuffix, // ignoring case
  ReplaceExact, // every text -> with, case-sensitive
  ReplaceText,  // every text -> with, ignoring case
  TakeField,    // value <- the field named by `field`
  Clear,        // value <- empty
  Lookup,       // value <- an installed-program lookup (version rules)
  Sibling,      // value <- version of a sibling file (version rules)
  Call,         // a named procedure
};

enum class Lookup : std::uint8_t {
  InstalledVersion,         // FindInstalledVersion(text, "")
  InstalledVersionInFolder, // FindInstalledVersion(text, folder)
  VersionInDisplayName,
  VersionByFirstWord,
  SecondWordByFirstWord,
  LastWordByPrefix,
};

enum class Ending : std::uint8_t {
  FallThrough,  // the pipeline goes on
  Stop,         // the value is the result when the action set it
  StopNonEmpty, // the value is the result when the action set it to a non-empty text
  StopAlways,   // the value is the result whenever the conditions held
  Exclusive,    // block 4 chain: the value stands, the generic refinement is skipped
};

struct Action {
  Act act = Act::None;
  std::string_view text{};
  std::string_view with{};
  Subject field = Subject::Value;
  RuleProc proc = nullptr;
  Lookup lookup = Lookup::InstalledVersion;
  bool digitsOnly = false; // a candidate is used only when it is digits and dots
  bool allowSelf = false;  // a sibling rule that may name the executable itself
};

struct Rule {
  Cond when[4]{};
  Action then{};
  Ending ending = Ending::FallThrough;
};

// Building blocks for the tables.
constexpr Cond If(Test t, Subject s, std::string_view text = {}) { return Cond{t, s, text, 0, 0, nullptr}; }
constexpr Cond IfValue(Test t, std::string_view text = {}) {
  return Cond{t, Subject::Value, text, 0, 0, nullptr};
}
constexpr Cond IfMajor(Subject s, int lo, int hi) { return Cond{Test::MajorIn, s, {}, lo, hi, nullptr}; }
constexpr Cond IfRelease(Subject s, int n) { return Cond{Test::ReleaseIs, s, {}, n, n, nullptr}; }
constexpr Cond IfCheck(RuleCheck check) { return Cond{Test::Always, Subject::Value, {}, 0, 0, check}; }

constexpr Action Set(std::string_view t) { return Action{Act::Set, t}; }
constexpr Action Append(std::string_view t) { return Action{Act::Append, t}; }
constexpr Action Prepend(std::string_view t) { return Action{Act::Prepend, t}; }
constexpr Action RemovePrefix(std::string_view t) { return Action{Act::RemovePrefix, t}; }
constexpr Action RemoveSuffix(std::string_view t) { return Action{Act::RemoveSuffix, t}; }
constexpr Action ReplaceExact(std::string_view t, std::string_view w) {
  return Action{Act::ReplaceExact, t, w};
}
constexpr Action ReplaceText(std::string_view t, std::string_view w) {
  return Action{Act::ReplaceText, t, w};
}
constexpr Action Take(Subject field) { return Action{Act::TakeField, {}, {}, field}; }
constexpr Action ClearValue() { return Action{Act::Clear}; }
constexpr Action Call(RuleProc proc) { return Action{Act::Call, {}, {}, Subject::Value, proc}; }
constexpr Action LookUp(Lookup l, std::string_view t, bool digitsOnly = false) {
  return Action{Act::Lookup, t, {}, Subject::Value, nullptr, l, digitsOnly};
}
// Relative sibling paths; "a|b" tries a, then b.
constexpr Action SiblingOf(std::string_view rel, bool allowSelf = false) {
  return Action{Act::Sibling, rel, {}, Subject::Value, nullptr, Lookup::InstalledVersion, false, allowSelf};
}

// How a block run ended.
enum class BlockEnd : std::uint8_t { Continue, Stop, Exclusive };

bool RuleApplies(const Rule &rule, const RuleContext &ctx);
// Runs one action; true when it changed (set) the value.
bool PerformAction(const Action &action, RuleContext &ctx);
// Every rule once, in order, no early exit.
void RunBlock(std::span<const Rule> block, RuleContext &ctx);
// The first rule that applies sets the value; true when one did.
bool RunFirstMatch(std::span<const Rule> block, RuleContext &ctx);
// Every rule in order, honouring the rules' endings.
BlockEnd RunEndingBlock(std::span<const Rule> block, RuleContext &ctx);

// Small text and version helpers the rules share.
std::string SubjectText(Subject s, const RuleContext &ctx);
bool MatchesTest(Test t, const std::string &subject, std::string_view text);
bool MatchesMask(std::string_view text, std::string_view mask);
std::string CanonicalVersion(const std::string &text);
int VersionMajor(const std::string &text);
bool VersionGreater(const std::string &a, const std::string &b);
// A sibling's version when it has content and is not the file itself.
bool TakeSiblingVersion(RuleContext &ctx, const std::string &relative, bool allowSelf);

} // namespace vanix

/*
 * Evaluates table-driven rules against a RuleContext, whose value is the text being worked on. A
 * rule applies when all its conditions hold; its action then changes the value and reports whether
 * it acted. Three runners differ in what follows a match: RunBlock goes on through the table,
 * RunFirstMatch leaves at once, and RunEndingBlock lets the rule's ending decide. Rules run in
 * table order and later ones see the value left by earlier ones, so reordering a table can change
 * its result.
 */
#include "identify/TallixRuleEngine.h"

#include "util/OrmandText.h"
#include "identify/TallixLookups.h"
#include "identify/U_TallixFct.h"
#include "identify/TallixCleaners.h"
#include "identify/U_Version.h"

namespace vanix {

namespace {

// Keeps the extension, unlike the baseName fact. The colon covers drive-relative paths:
// "C:tool.exe" gives "tool.exe".
std::string FileNameOf(const std::string &path) {
  const auto k = path.find_last_of("\\:");
  return k == std::string::npos ? path : path.substr(k + 1);
}

// "a|b|c": true when the test holds for any alternative.
template <class Pred> bool AnyAlternative(std::string_view text, Pred pred) {
  // The predicate runs at least once, so an empty text is tested as one empty alternative, and
  // "a|" tests "a" and then the empty string. Without a bar, substr(0, npos) takes the whole rest.
  for (;;) {
    const auto bar = text.find('|');
    if (pred(std::string(text.substr(0, bar))))
      return true;
    if (bar == std::string_view::npos)
      return false;
    text.remove_prefix(bar + 1);
  }
}

} // namespace

bool MatchesMask(std::string_view text, std::string_view mask) {
  // Iterative wildcard match with one back-track point for "*".
  std::size_t t = 0, m = 0, starM = std::string_view::npos, starT = 0;
  while (t < text.size()) {
    if (m < mask.size() && (mask[m] == '?' || LowerAsciiChar(mask[m]) == LowerAsciiChar(text[t]))) {
      ++t;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      starM = m++;
      starT = t;
    } else if (starM != std::string_view::npos) {
      // On a mismatch the last "*" swallows one more character and matching resumes just behind
      // it. With "aXbXc" and "a*Xc", the first X fits but b is not c, so the star grows to "Xb"
      // and the second X and c then match.
      m = starM + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  // The text is used up, so what is left of the mask may only be stars: "abc*" accepts "abc".
  while (m < mask.size() && mask[m] == '*')
    ++m;
  return m == mask.size();
}

std::string CanonicalVersion(const std::string &text) { return TTallixVersion(text).ToText(); }
int VersionMajor(const std::string &text) { return TTallixVersion(text).Major; }
bool VersionGreater(const std::string &a, const std::string &b) {
  return TTallixVersion(a).IsNewerThan(TTallixVersion(b));
}

std::string SubjectText(Subject s, const RuleContext &ctx) {
  const RuleFacts &f = ctx.facts;
  switch (s) {
  case Subject::Value:
    return ctx.value;
  case Subject::Name:
    return f.name;
  case Subject::NameNo64:
    return RemoveSuffixText(f.name, " (64 bits)");
  case Subject::Company:
    return f.company;
  case Subject::BaseName:
    return f.baseName;
  case Subject::FileName:
    return FileNameOf(f.path);
  case Subject::Folder:
    return f.folder;
  case Subject::Path:
    return f.path;
  case Subject::CompanyName:
    return f.rec.CompanyName;
  case Subject::FileDescription:
    return f.rec.FileDescription;
  case Subject::InternalName:
    return f.rec.InternalName;
  case Subject::LegalCopyright:
    return f.rec.LegalCopyright;
  case Subject::OriginalFilename:
    return f.rec.OriginalFilename;
  case Subject::ProductName:
    return f.rec.ProductName;
  case Subject::ProductVersion:
    return f.rec.ProductVersion;
  case Subject::FileVersion:
    return f.rec.FileVersion;
  }
  return {};
}

bool MatchesTest(Test t, const std::string &s, std::string_view text) {
  switch (t) {
  case Test::Always:
    return true;
  case Test::Equals:
    return AnyAlternative(text, [&](const std::string &a) { return SameText(s, a); });
  case Test::EqualsExact:
    return AnyAlternative(text, [&](const std::string &a) { return s == a; });
  case Test::Begins:
    return AnyAlternative(text, [&](const std::string &a) { return StartsText(s, a); });
  case Test::BeginsExact:
    return AnyAlternative(text, [&](const std::string &a) { return s.compare(0, a.size(), a) == 0; });
  case Test::Ends:
    return AnyAlternative(text, [&](const std::string &a) { return EndsText(s, a); });
  case Test::Contains:
    return AnyAlternative(text, [&](const std::string &a) { return ContainsText(a, s); });
  case Test::ContainsExact:
    return AnyAlternative(text,
                          [&](const std::string &a) { return !a.empty() && s.find(a) != std::string::npos; });
  case Test::NotEquals:
    // The negated tests deny the whole list: NotEquals with "a|b" holds only when the subject is
    // neither a nor b.
    return !MatchesTest(Test::Equals, s, text);
  case Test::NotEqualsExact:
    return !MatchesTest(Test::EqualsExact, s, text);
  case Test::NotBegins:
    return !MatchesTest(Test::Begins, s, text);
  case Test::NotContains:
    return !MatchesTest(Test::Contains, s, text);
  case Test::Empty:
    return s.empty();
  case Test::NotEmpty:
    return !s.empty();
  case Test::Mask:
    // The mask is passed on whole; a bar in it is an ordinary character, not a separator.
    return MatchesMask(s, text);
  case Test::MajorIn:
  case Test::ReleaseIs:
    return false; // numeric tests need their bounds: see CondHolds
  }
  return false;
}

namespace {

bool CondHolds(const Cond &c, const RuleContext &ctx) {
  // The check function and the test must both hold. With Test::Always the check alone decides.
  if (c.check && !c.check(ctx))
    return false;
  if (c.test == Test::MajorIn) {
    const int major = TTallixVersion(SubjectText(c.subject, ctx)).Major;
    // Both bounds are inclusive: lo 3 and hi 5 accept majors 3, 4 and 5. ReleaseIs below uses lo
    // alone.
    return major >= c.lo && major <= c.hi;
  }
  if (c.test == Test::ReleaseIs)
    return TTallixVersion(SubjectText(c.subject, ctx)).Release == c.lo;
  return c.test == Test::Always || MatchesTest(c.test, SubjectText(c.subject, ctx), c.text);
}

std::string RunLookup(Lookup l, const std::string &arg, RuleContext &ctx) {
  switch (l) {
  case Lookup::InstalledVersion:
    return FindInstalledVersion(ctx.host, arg);
  case Lookup::InstalledVersionInFolder:
    return FindInstalledVersion(ctx.host, arg, ctx.facts.folder);
  case Lookup::VersionInDisplayName:
    return FindVersionInDisplayName(ctx.host, arg);
  case Lookup::VersionByFirstWord:
    return FindVersionByFirstWord(ctx.host, arg);
  case Lookup::SecondWordByFirstWord:
    return FindSecondWordByFirstWord(ctx.host, arg);
  case Lookup::LastWordByPrefix:
    return FindLastWordByPrefix(ctx.host, arg);
  }
  return {};
}

// Asked only after a rule has applied; acted is what PerformAction returned. Act::None returns
// false, so a rule that should end the block without touching the value needs StopAlways, not
// Stop.
bool EndsBlock(Ending e, bool acted, const RuleContext &ctx) {
  switch (e) {
  case Ending::Stop:
  case Ending::Exclusive:
    return acted;
  case Ending::StopNonEmpty:
    // Looks at the value as it stands now, so a lookup that found nothing lets the next rule try.
    return acted && !ctx.value.empty();
  case Ending::StopAlways:
    return true;
  case Ending::FallThrough:
    return false;
  }
  return false;
}

} // namespace

bool TakeSiblingVersion(RuleContext &ctx, const std::string &relative, bool allowSelf) {
  // Plain joining: the folder has to end with its backslash.
  const std::string sibling = ctx.facts.folder + relative;
  if (!ctx.host.FileHasContent(sibling))
    return false;
  if (!allowSelf && SameText(sibling, ctx.facts.path))
    return false; // never recurse into the file itself
  ctx.value = GetProductVersionText(ctx.host, sibling, ctx.facts.name, ctx.facts.company, false);
  // True means the sibling had content, not that a version was found; the value may now be empty.
  // On the false returns above, the value is untouched.
  return true;
}

bool RuleApplies(const Rule &rule, const RuleContext &ctx) {
  // A rule without conditions always applies. The first failing condition ends the test, so later
  // check functions do not run.
  for (const Cond &c : rule.when)
    if (!CondHolds(c, ctx))
      return false;
  return true;
}

// True means the action was carried out, not that the text changed: RemovePrefix counts as acted
// even when the prefix is absent, and Stop then ends the block.
bool PerformAction(const Action &a, RuleContext &ctx) {
  std::string &v = ctx.value;
  const std::string text(a.text);
  switch (a.act) {
  case Act::None:
    return false;
  case Act::Set:
    v = text;
    return true;
  case Act::Append:
    v += text;
    return true;
  case Act::Prepend:
    v = text + v;
    return true;
  case Act::RemovePrefix:
    v = RemovePrefixText(v, text);
    return true;
  case Act::RemoveSuffix:
    v = RemoveSuffixText(v, text);
    return true;
  case Act::ReplaceExact:
    v = ReplaceAll(v, text, std::string(a.with));
    return true;
  case Act::ReplaceText:
    v = ReplaceAllText(v, text, std::string(a.with));
    return true;
  case Act::TakeField:
    v = SubjectText(a.field, ctx);
    return true;
  case Act::Clear:
    v.clear();
    return true;
  case Act::Lookup: {
    const std::string found = RunLookup(a.lookup, text, ctx);
    // With digitsOnly, a result that is empty or not a plain version leaves the value alone and
    // lets a following rule try. Without it, even an empty result overwrites the value.
    if (a.digitsOnly && (found.empty() || !IsDigitsAndDots(found)))
      return false;
    v = found;
    return true;
  }
  case Act::Sibling: {
    std::string_view rel = a.text;
    for (;;) {
      const auto bar = rel.find('|');
      // Paths are tried from left to right, and the first one with content wins, even if its
      // version comes out empty.
      if (TakeSiblingVersion(ctx, std::string(rel.substr(0, bar)), a.allowSelf))
        return true;
      if (bar == std::string_view::npos)
        return false;
      rel.remove_prefix(bar + 1);
    }
  }
  case Act::Call:
    return a.proc(ctx);
  }
  return false;
}

void RunBlock(std::span<const Rule> block, RuleContext &ctx) {
  // Endings and action results are ignored here, so every applying rule acts.
  for (const Rule &r : block)
    if (RuleApplies(r, ctx))
      PerformAction(r.then, ctx);
}

bool RunFirstMatch(std::span<const Rule> block, RuleContext &ctx) {
  for (const Rule &r : block)
    if (RuleApplies(r, ctx)) {
      // The result is dropped: a match ends the search even when its action did nothing.
      PerformAction(r.then, ctx);
      return true;
    }
  return false;
}

BlockEnd RunEndingBlock(std::span<const Rule> block, RuleContext &ctx) {
  for (const Rule &r : block) {
    if (!RuleApplies(r, ctx))
      continue;
    const bool acted = PerformAction(r.then, ctx);
    // Exclusive is reported apart from the other endings so that the caller can tell them apart. A
    // failed action under Stop or Exclusive moves on to the next rule, which makes fallback chains
    // possible.
    if (EndsBlock(r.ending, acted, ctx))
      return r.ending == Ending::Exclusive ? BlockEnd::Exclusive : BlockEnd::Stop;
  }
  return BlockEnd::Continue;
}

} // namespace vanix

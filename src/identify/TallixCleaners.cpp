#include "identify/TallixCleaners.h"

#include "identify/TallixText.h"
#include "identify/U_Version.h"
#include "util/OrmandText.h"
#include "util/TextAndPath.h"

#include <algorithm>

namespace vanix {

namespace {

// Applies a round until one changes nothing. A loop rather than recursion:
// a round may remove a single character of a text up to 32K characters long.
template <typename Round> std::string RepeatUntilUnchanged(const std::string &input, Round round) {
  // This ends because the rounds only take characters away. A round that could add text, or swap
  // between two forms, might loop for ever.
  std::string text = input;
  for (;;) {
    std::string next = round(text);
    if (next == text)
      return next;
    text = std::move(next);
  }
}

std::string CleanUpProductRound(const std::string &input) {
  // Trimming comes first, so a space bared by a later removal is cut in the next round. "Foo - -"
  // loses its dashes one after the other and ends as "Foo".
  std::string t = TrimText(StripTrailingUrls(input));
  t = RemovePrefixText(t, "?");
  t = RemoveSuffixText(t, " -");
  if (t == "@")
    t.clear();
  return t;
}

// Drops the first word and the one separator after it.
std::string DropFirstWord(const std::string &text, const std::string &word) {
  // Counts from the start of the text, so the word has to stand at the very beginning: "2004 Foo"
  // with "2004" keeps everything from index 5, "Foo". A text that is only the word becomes empty.
  const std::size_t keep = word.size() + 1;
  return keep >= text.size() ? std::string() : text.substr(keep);
}

// Drops the last word and the one separator before it.
std::string DropLastWord(const std::string &text, const std::string &word) {
  // "Foo 2004" with "2004" keeps 8 - 4 - 1 = 3 characters, "Foo". The casts keep the sum signed:
  // for a text that is only the word it is -1, where size_t would wrap to a huge count.
  return LeftChars(text, static_cast<int>(text.size()) - static_cast<int>(word.size()) - 1);
}

// 1991 is the first year accepted; 1990 is not.
bool IsFourDigitYear(const std::string &word) { return word.size() == 4 && TextToIntDef(word, 0) > 1990; }
// "99" and "05" pass, "00" does not.
bool IsTwoDigitNumber(const std::string &word) { return word.size() == 2 && TextToIntDef(word, 0) > 0; }

std::string CleanUpCopyrightRound(const std::string &input) {
  std::string t = input;
  // 1.
  if (EndsText(t, ","))
    t.pop_back();
  if (StartsText(t, ","))
    t.erase(0, 1);
  // 2. A leading copyright word.
  std::string w = GetToken(t, 0, " -");
  if (EqualsAnyText(w, {"C", "(C)", "copyright", "by"}) || w == "\xA9" || w == ",")
    t = DropFirstWord(t, w);
  // 3.
  t = RemovePrefixText(t, "(c)");
  t = RemovePrefixText(t, "c)");
  // 4. A leading year.
  w = GetToken(t, 0, " -,");
  // The comma is a separator here, so "2004, Foo" yields "2004" and loses the comma with it; step
  // 9 trims the space that is left.
  if (IsFourDigitYear(w))
    t = DropFirstWord(t, w);
  // 5. A leading date with slashes.
  if (CountTokens(t, "/") > 1) {
    // One part goes per round. "12/05/2004 Foo" becomes "05/2004 Foo", then "2004 Foo", and in the
    // third round step 4 removes the year.
    w = GetToken(t, 0, "/");
    if (w.size() == 4)
      t = DropFirstWord(t, w);
    else if (IsTwoDigitNumber(w))
      t = DropFirstWord(t, w);
  }
  // 6. A trailing copyright word or year.
  w = LastToken(t, " -");
  if (EqualsAnyText(w, {"(C)", "copyright"}) || w == "\xA9" || w == ",")
    t = DropLastWord(t, w);
  // w is not read again after a drop. That is enough because the three tests exclude each other,
  // so at most one word goes per round.
  if (IsFourDigitYear(w))
    t = DropLastWord(t, w);
  if (IsTwoDigitNumber(w))
    t = DropLastWord(t, w);
  // 7.
  if (t.size() > 1 && t.back() == '-')
    t.pop_back();
  // 8. Licence sentences.
  t = RemoveSuffixes(t, {" under GNU General Public License", " under the GPL",
                         " under the GNU Public License (GPL)", " under GNU General Public License.",
                         " under the GPL.", " under the GNU Public License (GPL).",
                         "Freeware licensed under GPL", "This file is set under the General Public License.",
                         "GNU General Public License v2", "Gnu General Public License (GPL, Copyleft)",
                         ". This software is licensed under the terms of the GNU General Public License."});
  // 9.
  t = TrimText(t);
  // 10. The rights sentence, with the character before it.
  for (std::string_view r : {" All Rights Reserved.", " All Rights Reserved", " All Rigths Reserved.",
                             " All Rigths Reserved", ".All Rights Reserved"}) {
    // "Foo. All Rights Reserved." has 25 characters and the sentence with its leading space 21, so
    // the cut of 22 also takes the full stop and leaves "Foo".
    const int cut = static_cast<int>(r.size()) + 1;
    if (SameText(LastToken(t, ","), r))
      t = LeftChars(t, static_cast<int>(t.size()) - cut);
    if (SameText(GetToken(t, CountTokens(t, ".") - 2, ".") + ".", r))
      t = LeftChars(t, static_cast<int>(t.size()) - cut);
    if (SameText(RightChars(t, static_cast<int>(r.size())), r))
      t = LeftChars(t, static_cast<int>(t.size()) - cut);
  }
  // 11., 12.
  t = TrimText(t);
  if (t.size() > 1) {
    if (t.front() == '-')
      t.erase(0, 1);
    if (!t.empty() && t.back() == '-')
      t.pop_back();
  }
  // 13. A trailing "1999." and the like.
  if (t.size() > 5 && t.back() == '.' && TextToIntDef(t.substr(t.size() - 5, 4), 0) > 1990)
    t = LeftChars(t, static_cast<int>(t.size()) - 5);
  // 14. "\xC2\xA9" is the UTF-8 form of the copyright sign, read as two characters.
  t = RemovePrefixes(t, {"\xA9", "Copyrights \xA9", "Copyright\xA9", "Copyright(c)", "Copyright\xC2\xA9",
                         "Copyrights \xC2\xA9", "Copyright(r)", "Copyright?", "All rights reserved worldwide",
                         "All Rights Reserved (C)", "All rights reserved", "(C)All rights reserved",
                         "All rights reserverd", "All Rights Reversed", "\xC2\xA9", "\xA9"});
  // 15.
  t = RemoveSuffixes(
      t, {"All rights reserved.", "All right reserved.", "Some right reserved.", "No rights reserved.",
          "This software is protected by international and romanian copyright and trade laws."});
  return t;
}

} // namespace

std::string CleanUpProductText(const std::string &input) {
  return RepeatUntilUnchanged(input, CleanUpProductRound);
}

std::string CleanUpCopyrightText(const std::string &input) {
  return RepeatUntilUnchanged(input, CleanUpCopyrightRound);
}

std::string PadToFourNumbers(std::string text) {
  while (CountTokens(text, ".") < 4)
    text += ".0";
  return text;
}

std::string LeadingVersionDigits(std::string_view text) {
  std::string result;
  for (char c : text) {
    if ((c >= '0' && c <= '9') || c == '.')
      result += c;
    else if (c == ',')
      result += '.';
    else if (c != ' ')
      break;
  }
  return result;
}

bool IsDigitsAndDots(std::string_view text) {
  // True for an empty text as well, which IsVersionWord relies on for words of one character.
  return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

// The empty test comes first, so no version object is built from an empty text.
bool IsUsableVersionText(const std::string &text) { return !text.empty() && TTallixVersion(text).IsValid(); }

bool IsVersionWord(std::string_view word) {
  if (word.empty())
    return false;
  // The first character is judged separately below, since it may be a "V". For a one-character
  // word the rest is empty and passes, so "7" and a bare "V" both count.
  const bool restIsNumber = IsDigitsAndDots(word.substr(1));
  // Without a dot a word may have three characters at most, which is what keeps a year such as
  // "2010" from passing as a version.
  const bool dottedOrShort = word.find('.') != std::string_view::npos || word.size() < 4;
  const char first = word.front();
  const bool firstFits = (first >= '0' && first <= '9') || first == '.' || first == 'V' || first == 'v';
  return restIsNumber && dottedOrShort && firstFits;
}

} // namespace vanix

#pragma once

// The pseudo-paths that stand for a product rather than a file ("CCCP",
// "KLITE64", ...): each pipeline answers them from this one table.
#include "identify/TallixHost.h"

#include <string>

namespace vanix {

enum class Keyword { None, Cccp, Qta, Qtl, Klite, Klite64, KliteMega, HashTab, OpenHashTab };

struct KeywordRow {
  Keyword keyword;
  const char *text;
  const char *name;
  const char *company;
};

// The row of a pseudo-path; null for any other path.
const KeywordRow *FindKeyword(const std::string &path);
// The installed version of the product that a keyword stands for.
std::string KeywordVersion(TallixHost &host, Keyword keyword);

} // namespace vanix

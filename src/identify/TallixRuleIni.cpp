/*
 * Looks up one INI value in a single forward scan: the host-based function loads the lines and the
 * line-based one searches them, so the search itself needs no file.
 */
#include "identify/TallixRuleIni.h"

#include "util/OrmandText.h"
#include "identify/U_TallixFct.h"
#include "identify/TallixReaders.h"

namespace vanix {

std::string IniValueFromLines(const std::vector<std::string> &lines, const std::string &section,
                              const std::string &key) {
  bool inSection = false;
  for (const std::string &raw : lines) {
    const std::string line = TrimText(raw);
    if (line.empty() || line[0] == ';')
      continue;
    if (line[0] == '[') {
      const auto close = line.find(']');
      // A header without a closing bracket matches no section, so the keys below it are skipped
      // until the next header.
      inSection = close != std::string::npos && SameText(TrimText(line.substr(1, close - 1)), section);
      continue;
    }
    const auto eq = line.find('=');
    if (!inSection || eq == std::string::npos || !SameText(TrimText(line.substr(0, eq)), key))
      continue;
    std::string value = TrimText(line.substr(eq + 1));
    // The size check keeps a lone quote character from counting as both ends of a pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    // The first matching key decides, even when its value is empty.
    return value;
  }
  return {};
}

std::string IniFileValue(TallixHost &host, const std::string &path, const std::string &section,
                         const std::string &key) {
  if (!host.FileHasContent(path))
    return {};
  return IniValueFromLines(ReadTextLines(host, path), section, key);
}

} // namespace vanix

// An INI file beside an executable that the identification rules read (any
// text on the disk): the value found is a part of the file's text, without
// blanks at its ends unless its quotes kept them, and nothing is found in a
// section whose name the file does not hold.
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "identify/TallixRuleIni.h"
#include "util/OrmandText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string_view text = vanix::fuzz::AsText(data, size);
  // The first line names the section and the key ("section=key"), the rest is the file.
  const auto cut = text.find('\n');
  const std::string_view ask = text.substr(0, cut);
  const std::string_view file = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);
  const auto eq = ask.find('=');
  const std::string section(ask.substr(0, eq));
  const std::string key(eq == std::string_view::npos ? std::string_view() : ask.substr(eq + 1));
  const std::vector<std::string> lines = vanix::fuzz::SplitAt<char>(file, '\n');

  const std::string value = vanix::IniValueFromLines(lines, section, key);
  FUZZ_CHECK(file.find(value) != std::string_view::npos);
  const bool quoted = file.find('"' + value + '"') != std::string_view::npos ||
                      file.find('\'' + value + '\'') != std::string_view::npos;
  FUZZ_CHECK(quoted || vanix::TrimText(value) == value);
  if (!section.empty() && !vanix::ContainsText(section, file))
    FUZZ_CHECK(value.empty());
  return 0;
}

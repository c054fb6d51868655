// The text helpers that clean names read from executables (any bytes): the
// trailing-address removal gives a part of its text that has no address left
// to remove, removing again changes nothing, and on texts of few words it
// answers as its rule read word by word (below, by the helpers it is made
// of); trimming leaves no blank at either end; tokens counted are the tokens
// there.
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "util/OrmandText.h"

#include <algorithm>

namespace {

// The removal's rule as written first, one call per round: while the text has
// more than one space-separated token and the last one starts with http://
// (then https://), that word goes and the rest is trimmed.
std::string StripScheme(std::string text, std::string_view scheme);

std::string ReferenceStrip(std::string_view text) {
  return StripScheme(StripScheme(std::string(text), "http://"), "https://");
}

std::string StripScheme(std::string text, std::string_view scheme) {
  if (vanix::CountTokens(text, " ") <= 1)
    return text;
  const auto space = text.rfind(' ');
  const std::string word = space == std::string::npos ? text : text.substr(space + 1);
  if (!vanix::StartsText(word, scheme))
    return text;
  return ReferenceStrip(vanix::TrimText(vanix::RemoveSuffixText(text, word)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string_view text = vanix::fuzz::AsText(data, size);
  const std::string stripped = vanix::StripTrailingUrls(text);
  FUZZ_CHECK(stripped.size() <= text.size());
  FUZZ_CHECK(text.find(stripped) != std::string_view::npos);
  FUZZ_CHECK(vanix::StripTrailingUrls(stripped) == stripped);
  if (std::count(text.begin(), text.end(), ' ') < 200)
    FUZZ_CHECK(stripped == ReferenceStrip(text));
  if (stripped.size() != text.size())
    FUZZ_CHECK(vanix::TrimText(stripped) == stripped);

  const std::string trimmed = vanix::TrimText(text);
  FUZZ_CHECK(trimmed.empty() || (static_cast<unsigned char>(trimmed.front()) > 0x20 &&
                                 static_cast<unsigned char>(trimmed.back()) > 0x20));
  const int tokens = vanix::CountTokens(text, " ");
  FUZZ_CHECK(tokens == (text.empty() ? 0 : static_cast<int>(std::count(text.begin(), text.end(), ' ')) + 1));
  if (tokens > 0 && tokens < 64) {
    std::string joined;
    for (int index = 0; index < tokens; ++index)
      joined += (index ? " " : "") + vanix::GetToken(text, index, " ");
    FUZZ_CHECK(joined == text);
  }
  return 0;
}

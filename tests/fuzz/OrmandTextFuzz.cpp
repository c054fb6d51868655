// The text helpers that clean names read from executables (any bytes): the
// trailing-address removal gives a part of its text that has no address left
// to remove, and removing again changes nothing; trimming leaves no blank at
// either end; tokens counted are the tokens there.
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "util/OrmandText.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string_view text = vanix::fuzz::AsText(data, size);
  const std::string stripped = vanix::StripTrailingUrls(text);
  FUZZ_CHECK(stripped.size() <= text.size());
  FUZZ_CHECK(text.find(stripped) != std::string_view::npos);
  FUZZ_CHECK(vanix::StripTrailingUrls(stripped) == stripped);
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

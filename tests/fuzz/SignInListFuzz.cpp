// The files left for the next sign-in and the results of that sign-in (files
// of the data folder, so outside input): what is taken writes back to the very
// same bytes, so nothing is read that Vanix did not write, and every path
// taken is one a list may hold.
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "erase/run/EraseRecord.h"
#include "erase/run/SignInList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string_view text = vanix::fuzz::AsText(data, size);
  if (const auto paths = vanix::ParseSignInList(text)) {
    FUZZ_CHECK(vanix::FormatSignInList(*paths) == text);
    FUZZ_CHECK(paths->size() <= vanix::kMostSignInFiles);
    for (const std::wstring &path : *paths)
      FUZZ_CHECK(vanix::IsPlainFilePath(path));
  }
  if (const auto results = vanix::ParseSignInResults(text)) {
    FUZZ_CHECK(vanix::FormatSignInResults(*results) == text);
    for (const vanix::SignInResult &result : *results) {
      FUZZ_CHECK(vanix::IsPlainFilePath(result.path));
      FUZZ_CHECK((result.outcome == vanix::SignInOutcome::Erased) == result.reason.empty());
      (void)vanix::SignInRowMessage(result);
    }
    (void)vanix::SignInStatusText(*results);
  }
  return 0;
}

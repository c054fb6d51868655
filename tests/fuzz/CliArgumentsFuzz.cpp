// The console program's arguments (a script's words, UTF-16): a good command
// line lists only paths it was given, in their order, with a pass count of 1
// or 3 when one is given; a bad one says why in UTF-8. The refusal of a path
// and the free-space drive read any word.
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "cli/CliArguments.h"

#include <algorithm>

namespace {

// Well-formed UTF-8: what the console prints the error as.
bool IsUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80         ? 1
                               : (lead >> 5) == 6  ? 2
                               : (lead >> 4) == 14 ? 3
                               : (lead >> 3) == 30 ? 4
                                                   : 0;
    if (length == 0 || at + length > text.size())
      return false;
    for (std::size_t next = 1; next < length; ++next)
      if ((static_cast<unsigned char>(text[at + next]) >> 6) != 2)
        return false;
    at += length;
  }
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::wstring words = vanix::fuzz::AsWide(data, size);
  std::vector<std::wstring> arguments;
  if (!words.empty())
    arguments = vanix::fuzz::SplitAt<wchar_t>(words, L'\0');
  const vanix::CliParse parse = vanix::ParseCliArguments(arguments);
  if (parse.ok()) {
    const auto &paths = parse.options.paths;
    // Each path is one of the arguments, in the order given.
    auto next = arguments.begin();
    for (const std::wstring &path : paths) {
      next = std::find(next, arguments.end(), path);
      FUZZ_CHECK(next != arguments.end());
      ++next;
    }
    if (parse.options.passes)
      FUZZ_CHECK(*parse.options.passes == 1 || *parse.options.passes == 3);
    if (parse.options.freeSpaceDrive)
      FUZZ_CHECK(parse.options.freeSpaceDrive->size() == 2);
  } else {
    FUZZ_CHECK(IsUtf8(parse.error));
  }
  for (const std::wstring &argument : arguments) {
    FUZZ_CHECK(IsUtf8(vanix::RefusedPathReason(argument)));
    if (const auto drive = vanix::DriveOfFreeSpaceArgument(argument)) {
      FUZZ_CHECK(drive->size() == 2 && (*drive)[0] >= L'A' && (*drive)[0] <= L'Z' && (*drive)[1] == L':');
      FUZZ_CHECK(((*drive)[0] | 0x20) == (argument[0] | 0x20));
    }
  }
  return 0;
}

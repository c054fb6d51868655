// libFuzzer target: a stream listing's entry (outside input) as UTF-16 code
// units. What the engine would open must be a bare name of the listed file:
// "file:" and the name, with no separator or further colon.
#include "FuzzCheck.h"
#include <cstddef>
#include <cstdint>
#include <string>

#include "erase/engine/StreamNames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::wstring listed;
  for (std::size_t i = 0; i + 1 < size; i += 2)
    listed.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));
  std::wstring name;
  const vanix::ListedStreamKind kind = vanix::ClassifyListedStream(listed, name);
  (void)vanix::StreamReasonPrefix(listed); // any text, lone surrogates too
  switch (kind) {
  case vanix::ListedStreamKind::Named: {
    if (name.empty() || !vanix::IsOpenableStreamName(name) || listed != L":" + name + L":$DATA")
      FUZZ_CHECK(false);
    const std::wstring file = L"\\\\?\\C:\\d\\f.txt";
    const std::wstring path = vanix::StreamPathOf(file, name);
    const std::wstring tail = path.substr(file.size());
    if (tail.find_first_of(L"\\/") != std::wstring::npos || tail.rfind(L':') != 0)
      FUZZ_CHECK(false);
    break;
  }
  case vanix::ListedStreamKind::Unnamed:
    if (listed != L"::$DATA" || !name.empty())
      FUZZ_CHECK(false);
    break;
  case vanix::ListedStreamKind::Refused:
    if (!name.empty())
      FUZZ_CHECK(false);
    break;
  }
  return 0;
}

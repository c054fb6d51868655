// The hand-over block a later start sends the running instance: what is taken
// encodes back to the very same bytes (nothing dropped, nothing added), and no
// argument holds a zero unit.
#include "FuzzCheck.h"
#include "app/HandOver.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const auto arguments = vanix::DecodeHandOver(data, size);
  if (!arguments) {
    FUZZ_CHECK(size % 2 != 0 || (data[size - 2] | data[size - 1]) != 0);
    return 0;
  }
  for (const std::wstring &argument : *arguments)
    FUZZ_CHECK(argument.find(L'\0') == std::wstring::npos);
  const std::vector<std::uint8_t> again = vanix::EncodeHandOver(*arguments);
  FUZZ_CHECK(again.size() == size && std::equal(again.begin(), again.end(), data));
  return 0;
}

// libFuzzer entry for the record of an erase in hand (a file of the data
// folder, so outside input): any bytes are parsed, and a record that parses
// must write back to the same bytes' meaning.
#include "FuzzCheck.h"
#include "erase/run/EraseRecord.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char *>(data), size);
  const vanix::ParsedEraseRecord parsed = vanix::ParseEraseRecord(bytes);
  if (parsed.state == vanix::EraseRecordState::Valid) {
    const vanix::ParsedEraseRecord again = vanix::ParseEraseRecord(vanix::FormatEraseRecord(parsed.record));
    if (again.state != vanix::EraseRecordState::Valid || !(again.record == parsed.record))
      FUZZ_CHECK(false);
    vanix::RecordedPathRoot(parsed.record.path);
    vanix::InterruptedEraseReason(parsed.record.path, parsed.record.movedTo);
  }
  return 0;
}

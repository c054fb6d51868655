// libFuzzer entry for the PE and version-resource reader: the input is taken
// once as a whole file and once as a bare version resource. The resource
// found in a file lies inside the file's bytes.
#include "FuzzCheck.h"
#include "identify/VersionResource.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const vanix::ByteSpan bytes(data, size);
  vanix::IsPe64ImageBytes(bytes);
  if (const auto resource = vanix::FindVersionResource(bytes)) {
    FUZZ_CHECK(resource->empty() ||
               (resource->data() >= data && resource->data() + resource->size() <= data + size));
    vanix::ParseVersionResource(*resource);
  }
  if (const auto parsed = vanix::ParseVersionResource(bytes)) {
    if (parsed->Fixed)
      vanix::FixedFileVersionText(*parsed->Fixed);
    for (const auto &table : parsed->StringTables)
      vanix::QueryVersionString(*parsed, table.Name, "ProductName");
  }
  return 0;
}

// The update server's answer as the update check reads it (the first two
// bytes the status, the rest the body): a version is taken only from a 2xx
// body, with every field from 0 to 65535, so that its halves order it as its
// fields do; any other status reads nothing from the body.
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "net/HttpMessage.h"
#include "update/UpdateReply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 2)
    return 0;
  const int status = (data[0] | data[1] << 8) % 1000;
  const vanix::UpdateReply reply = vanix::ReadUpdateReply(status, vanix::fuzz::AsText(data + 2, size - 2));
  const vanix::TTallixVersion &v = reply.version;
  if (!vanix::IsSuccessStatus(status)) {
    FUZZ_CHECK(!reply.valid && v.ToText() == "0.0.0.0");
    return 0;
  }
  if (!reply.valid)
    return 0;
  FUZZ_CHECK(v.IsValid());
  for (std::int32_t field : {v.Major, v.Minor, v.Release, v.Build})
    FUZZ_CHECK(field >= 0 && field <= 0xFFFF);
  FUZZ_CHECK(v.GetHigh() ==
             (static_cast<std::uint32_t>(v.Major) << 16 | static_cast<std::uint32_t>(v.Minor)));
  FUZZ_CHECK(v.GetLow() ==
             (static_cast<std::uint32_t>(v.Release) << 16 | static_cast<std::uint32_t>(v.Build)));
  return 0;
}

// A version text (the update server's reply body, a version resource's
// string). Properties: the version printed and read again is the same
// version; a text the update check takes has only fields from 0 to 65535, so
// its halves compare as its fields do, and it is rebuilt from its halves.
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "identify/U_Version.h"

namespace {

bool SameFields(const vanix::TTallixVersion &a, const vanix::TTallixVersion &b) {
  return a.Major == b.Major && a.Minor == b.Minor && a.Release == b.Release && a.Build == b.Build;
}

bool InRange(const vanix::TTallixVersion &v) {
  for (std::int32_t field : {v.Major, v.Minor, v.Release, v.Build})
    if (field < 0 || field > 0xFFFF)
      return false;
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  // Two versions, split at the first line break.
  const std::string_view text = vanix::fuzz::AsText(data, size);
  const auto cut = text.find('\n');
  const std::string_view first = text.substr(0, cut);
  const std::string_view second = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);
  const vanix::TTallixVersion a(first), b(second);
  for (const vanix::TTallixVersion *v : {&a, &b}) {
    FUZZ_CHECK(v->Major <= 0xFFFF && v->Minor <= 0xFFFF && v->Release <= 0xFFFF && v->Build <= 0xFFFF);
    FUZZ_CHECK(SameFields(vanix::TTallixVersion(v->ToText()), *v));
    FUZZ_CHECK(!(v->IsNewerThan(*v)) && !v->IsNewerThan(v->GetHigh(), v->GetLow()));
  }
  if (vanix::HasNoEmptyOrNegativeField(first)) {
    FUZZ_CHECK(InRange(a));
    FUZZ_CHECK(SameFields(vanix::TTallixVersion(a.GetHigh(), a.GetLow()), a));
    if (InRange(b))
      FUZZ_CHECK(a.IsNewerThan(b) == a.IsNewerThan(b.GetHigh(), b.GetLow()));
  }
  return 0;
}

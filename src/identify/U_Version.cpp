/*
 * Turns a dotted version text into four signed fields, gives them back as two 32-bit halves or as
 * text, and orders versions. The text constructor and HasNoEmptyOrNegativeField both parse through
 * SetText, so one set of rules decides what a field is worth. Halves, text and validity are
 * computed from the public fields at each call, so a changed field shows at once.
 */
#include "identify/U_Version.h"

#include "util/OrmandText.h"

#include <tuple>

namespace vanix {
namespace {

constexpr std::int32_t kFieldMax = 0xFFFF;

// Only the upper bound is checked: 65536 becomes 0 rather than 65535, while -1 passes through
// unchanged.
std::int32_t FieldValue(std::string_view field) {
  const std::int32_t value = TextToIntDef(field, 0);
  return value > kFieldMax ? 0 : value;
}

// 2 and 5 give 0x00020005. The sum is unsigned, so a negative lower part borrows from the upper
// one: 1 and -1 give 0x0000FFFF.
std::uint32_t Combine(std::int32_t upper, std::int32_t lower) {
  return (static_cast<std::uint32_t>(upper) << 16) + static_cast<std::uint32_t>(lower);
}

} // namespace

TTallixVersion::TTallixVersion(std::string_view text) { SetText(text); }

TTallixVersion::TTallixVersion(std::uint32_t high, std::uint32_t low)
    : Major(static_cast<std::int32_t>(high >> 16)), Minor(static_cast<std::int32_t>(high & 0xFFFF)),
      Release(static_cast<std::int32_t>(low >> 16)), Build(static_cast<std::int32_t>(low & 0xFFFF)) {}

void TTallixVersion::SetText(std::string_view text) {
  std::string padded(text);
  while (CountTokens(padded, ".") < 4)
    padded += ".0";
  // Three dots are there now; the fourth field runs to the end, further dots
  // included (so 1.2.3.4.5 has the unconvertible field 4.5).
  const std::string_view all(padded);
  const auto dot1 = all.find('.');
  const auto dot2 = all.find('.', dot1 + 1);
  const auto dot3 = all.find('.', dot2 + 1);
  Major = FieldValue(all.substr(0, dot1));
  Minor = FieldValue(all.substr(dot1 + 1, dot2 - dot1 - 1));
  Release = FieldValue(all.substr(dot2 + 1, dot3 - dot2 - 1));
  Build = FieldValue(all.substr(dot3 + 1));
}

bool HasNoEmptyOrNegativeField(std::string_view text) {
  // The fields as SetText cuts them: at the first three dots, the fourth to the end.
  std::string_view rest = text;
  for (int field = 0; field < 4; ++field) {
    const auto dot = field < 3 ? rest.find('.') : std::string_view::npos;
    std::string_view value = rest.substr(0, dot);
    while (!value.empty() && value.front() == ' ')
      value.remove_prefix(1);
    // The emptiness test comes first, as front() needs a character. TrimText also catches a field
    // holding nothing but a line break.
    if (TrimText(value).empty() || value.front() == '-')
      return false;
    // Fewer than four fields are fine; the text simply ends here.
    if (dot == std::string_view::npos)
      break;
    rest.remove_prefix(dot + 1);
  }
  // A hexadecimal field can name a negative pattern too ("$FFFFFFFF").
  const TTallixVersion version(text);
  return version.Major >= 0 && version.Minor >= 0 && version.Release >= 0 && version.Build >= 0;
}

std::uint32_t TTallixVersion::GetHigh() const { return Combine(Major, Minor); }

std::uint32_t TTallixVersion::GetLow() const { return Combine(Release, Build); }

std::string TTallixVersion::HighText() const { return std::to_string(GetHigh()); }

std::string TTallixVersion::LowText() const { return std::to_string(GetLow()); }

std::string TTallixVersion::ToText() const {
  return std::to_string(Major) + '.' + std::to_string(Minor) + '.' + std::to_string(Release) + '.' +
         std::to_string(Build);
}

bool TTallixVersion::IsValid() const {
  const std::uint32_t sum = static_cast<std::uint32_t>(Major) + static_cast<std::uint32_t>(Minor) +
                            static_cast<std::uint32_t>(Release) + static_cast<std::uint32_t>(Build);
  return static_cast<std::int32_t>(sum) > 0;
}

bool TTallixVersion::IsNewerThan(const TTallixVersion &other) const {
  return std::tie(Major, Minor, Release, Build) >
         std::tie(other.Major, other.Minor, other.Release, other.Build);
}

bool TTallixVersion::IsNewerThan(std::uint32_t high, std::uint32_t low) const {
  return GetHigh() > high || (GetHigh() == high && GetLow() > low);
}

} // namespace vanix

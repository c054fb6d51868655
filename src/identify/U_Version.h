#pragma once

// A four-part program version (Major.Minor.Release.Build), as the update
// server and the version resources speak it.
#include <cstdint>
#include <string>
#include <string_view>

namespace vanix {

class TTallixVersion {
public:
  TTallixVersion() = default;
  explicit TTallixVersion(std::string_view text);
  // From the two 32-bit halves of a numeric version: Major.Minor in the high
  // half, Release.Build in the low half, 16 bits each.
  TTallixVersion(std::uint32_t high, std::uint32_t low);

  // Replaces all four numbers. Never fails: a field that is not a number
  // gives 0, and so does a value above 65535.
  void SetText(std::string_view text);

  // Major << 16 + Minor and Release << 16 + Build, with 32-bit wrap-around.
  std::uint32_t GetHigh() const;
  std::uint32_t GetLow() const;
  std::string HighText() const;
  std::string LowText() const;

  // "%d.%d.%d.%d".
  std::string ToText() const;
  // The four numbers add up (signed 32-bit) to more than 0.
  bool IsValid() const;
  // Strictly greater, field by field, as signed numbers.
  bool IsNewerThan(const TTallixVersion &other) const;
  // Strictly greater than the given halves, each compared unsigned.
  bool IsNewerThan(std::uint32_t high, std::uint32_t low) const;

  std::int32_t Major = 0;
  std::int32_t Minor = 0;
  std::int32_t Release = 0;
  std::int32_t Build = 0;
};

// True when each field the text itself gives (not the ones SetText pads)
// holds something and none is negative: "1.2", "4.0.2.5\r\n" pass; "",
// "1..2", "1.2.3." and "0.-1.0.2" do not. SetText keeps a negative field, and
// such a field makes the halves larger than any real version's, so the update
// check takes a reply only when this holds.
bool HasNoEmptyOrNegativeField(std::string_view text);

} // namespace vanix

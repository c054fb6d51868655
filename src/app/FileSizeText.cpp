#include "app/FileSizeText.h"

#include <cstdio>

namespace vanix {

const char *const kSizeUnits[5] = {"b.", "Kb.", "Mb.", "Gb.", "Tb."};

namespace {

// "%.3g" as the size text wants it: the C library's exponent form "1e+03"
// becomes "1E003" (capital E, no plus sign, at least three exponent digits),
// and the decimal point becomes the user's separator.
std::string ThreeSignificantDigits(double value, char decimalSeparator) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3g", value);
  std::string text = buffer;
  for (char &c : text)
    if (c == '.')
      c = decimalSeparator;
  const auto exponentAt = text.find_first_of("eE");
  if (exponentAt == std::string::npos)
    return text;
  std::string mantissa = text.substr(0, exponentAt);
  std::string exponent = text.substr(exponentAt + 1);
  std::string sign;
  if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
    if (exponent[0] == '-')
      sign = "-";
    exponent.erase(0, 1);
  }
  if (exponent.size() < 3)
    exponent = std::string(3 - exponent.size(), '0') + exponent;
  return mantissa + "E" + sign + exponent;
}

} // namespace

std::string FormatFileSize(std::int64_t size, char decimalSeparator) {
  char buffer[64];
  if (size < 1024) {
    std::snprintf(buffer, sizeof buffer, "%-4llu %s",
                  static_cast<unsigned long long>(static_cast<std::uint64_t>(size)), kSizeUnits[0]);
    return buffer;
  }
  double value = static_cast<double>(size) / 1024.0;
  int unit = 1;
  while (unit < 4 && value >= 1024.0) {
    value /= 1024.0;
    ++unit;
  }
  if (value < 1000.0)
    return ThreeSignificantDigits(value, decimalSeparator) + " " + kSizeUnits[unit];
  std::snprintf(buffer, sizeof buffer, "%llu %s", static_cast<unsigned long long>(value), kSizeUnits[unit]);
  return buffer;
}

} // namespace vanix

#include "dialogs/C_TextStorage.h"

#include <cctype>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace vanix {

namespace {

constexpr char kUnusedSlot[] = "unused";

// The string list's own comparison: the user locale's, ignoring case. Off
// Windows only ASCII letters fold.
bool SameTextIgnoringCase(const std::string &left, const std::string &right) {
#if defined(_WIN32)
  return ::CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, left.data(), static_cast<int>(left.size()),
                          right.data(), static_cast<int>(right.size())) == CSTR_EQUAL;
#else
  if (left.size() != right.size())
    return false;
  for (std::size_t index = 0; index < left.size(); ++index) {
    const auto a = static_cast<unsigned char>(left[index]);
    const auto b = static_cast<unsigned char>(right[index]);
    if (a != b && !(a < 0x80 && b < 0x80 && std::tolower(a) == std::tolower(b)))
      return false;
  }
  return true;
#endif
}

} // namespace

void TTextStorage::SetItems(const Lines &lines, bool designTime) {
  items_ = lines;
  if (designTime)
    keys_ = lines;
}

void TTextStorage::Loaded() { keys_ = items_; }

std::string TTextStorage::GetText(const std::string &key) const {
  for (std::size_t index = 0; index < keys_.size(); ++index) {
    if (!SameTextIgnoringCase(keys_[index], key))
      continue;
    // A list shorter than the keys has no wording for this position.
    if (index >= items_.size() || items_[index] == kUnusedSlot)
      return key;
    return items_[index];
  }
  return key;
}

} // namespace vanix

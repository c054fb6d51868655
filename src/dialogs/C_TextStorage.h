#pragma once

// The run-time texts of a form, looked up by their design-time wording: the
// stored lines can be replaced (by a translated list of the same length, say)
// without touching the code that asks for them.
#include <string>
#include <vector>

namespace vanix {

class TTextStorage {
public:
  using Lines = std::vector<std::string>;

  TTextStorage() = default;

  const Lines &Items() const { return items_; }
  const Lines &Keys() const { return keys_; }
  // Copies the lines into Items; in the designer the keys follow, at run time
  // they stay as they were when loading finished.
  void SetItems(const Lines &lines, bool designTime = false);
  // The form's stored lines have been read: they become the keys.
  void Loaded();

  // The current wording at the position of the first key equal to key (letter
  // case ignored); key itself when there is none or the slot reads "unused".
  std::string GetText(const std::string &key) const;

private:
  Lines items_;
  Lines keys_;
};

} // namespace vanix

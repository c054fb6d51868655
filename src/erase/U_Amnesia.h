#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace vanix {

// Raised when the system writes fewer bytes than asked inside an overwrite
// pass, or cannot flush a pass to the device: the erase stops there.
class EEraseWriteError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

enum EraseMethod : std::uint8_t {
  kEraseNoOverwrite = 0,
  kEraseOnce = 1,       // one pass of a random byte value
  kEraseThreeTimes = 2, // 0xAA, 0x55, then a random byte value
};

// Destroys one file given as a narrow (ANSI code page) path: clears read-only,
// optionally moves it to a random name in its folder, overwrites its whole
// length, optionally cuts it to 0 and deletes it. Keeps no state between calls.
class TAmnesia {
public:
  bool RenameFirst = false;

  // True exactly when the final delete succeeded. Throws EEraseWriteError when
  // a pass cannot write; the file then stays, partly overwritten.
  bool EraseFile(const std::string &path, std::uint8_t method, bool truncate);

  // The steps of an erase, usable one at a time.
  static std::string MakeRandomName();
  static std::string RenameToRandomName(const std::string &path);
  static void OverwritePass(const std::string &path, std::uint8_t value);
  static void OverwriteOnce(const std::string &path);
  static void OverwriteThreeTimes(const std::string &path);
  static void TruncateFile(const std::string &path);
};

} // namespace vanix

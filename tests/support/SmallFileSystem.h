#pragma once

// The small file system that scripts/wine-prefix mounts for the tests that
// need a full disk. A test writes there only after the proof that it is that
// file system and not the folder beneath it: the marker file that the script
// writes into the mounted file system alone, and a size far below any real
// disk's.
#include <cstdint>
#include <string>

namespace vanix::test {

// The marker's name in the small file system's root.
inline constexpr wchar_t kSmallFileSystemMarker[] = L"vanix-smallfs.marker";
// Nothing larger is taken for the small file system.
inline constexpr std::uint64_t kSmallFileSystemMostBytes = 1ull << 30;

struct SmallFileSystem {
  // The Windows folder with a trailing backslash; empty when there is none.
  std::wstring folder;
  // Why there is none, for GTEST_SKIP ("smallfs: ...").
  std::string skipReason;
  // Set when the folder is there but is not provably the small file system:
  // the test must fail, never write.
  std::string refusal;
};

SmallFileSystem FindSmallFileSystem();

} // namespace vanix::test

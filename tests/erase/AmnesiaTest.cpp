// The wipe engine against real files under Wine. A hard link to the file being
// erased keeps its data reachable after the erase, so the tests can see what
// the passes and the truncation left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "erase/EraseNames.h"
#include "erase/U_Amnesia.h"
#include "shell/Handles.h"
#include "support/TempFolder.h"

namespace vanix {
namespace {

using test::FileExistsA;
using test::ReadFileBytes;
using test::TempFolder;
using test::WriteFileBytes;

std::vector<std::uint8_t> Pattern(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return bytes;
}

bool AllBytesEqual(const std::vector<std::uint8_t> &bytes, std::uint8_t value) {
  return std::all_of(bytes.begin(), bytes.end(), [value](std::uint8_t b) { return b == value; });
}

bool IsRandomName(const std::string &name) {
  return name.size() == kRandomNameLength && name.find_first_not_of(kRandomNameAlphabet) == std::string::npos;
}

TAmnesia RenamingEngine() {
  TAmnesia engine;
  engine.RenameFirst = true;
  return engine;
}

TEST(Amnesia, NewEngineDoesNotRename) { EXPECT_FALSE(TAmnesia().RenameFirst); }

TEST(Amnesia, ErasesFilesOfEverySizeAndLeavesNothing) {
  for (std::size_t size : {0u, 1u, 4096u, 1048576u, 1048577u, 3u * 1048576u + 5u}) {
    TempFolder folder;
    const std::string path = folder / "secret.bin";
    const std::string link = folder / "link.bin";
    WriteFileBytes(path, Pattern(size));
    ASSERT_TRUE(::CreateHardLinkA(link.c_str(), path.c_str(), nullptr));

    EXPECT_TRUE(RenamingEngine().EraseFile(path, kEraseThreeTimes, true)) << size;

    EXPECT_FALSE(FileExistsA(path));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"link.bin"}) << "no renamed leftover, size " << size;
    EXPECT_TRUE(ReadFileBytes(link).empty()) << "truncated, size " << size;
  }
}

TEST(Amnesia, EachPassCoversExactlyTheLength) {
  for (std::size_t size : {0u, 1u, 1048576u, 1048577u}) {
    TempFolder folder;
    const std::string path = folder / "file.bin";
    WriteFileBytes(path, Pattern(size));
    for (std::uint8_t value : {kFirstPatternByte, kSecondPatternByte, std::uint8_t{0x17}}) {
      TAmnesia::OverwritePass(path, value);
      const auto bytes = ReadFileBytes(path);
      EXPECT_EQ(bytes.size(), size);
      EXPECT_TRUE(AllBytesEqual(bytes, value)) << "size " << size << " value " << int(value);
    }
  }
}

struct MethodCase {
  std::uint8_t method;
  bool truncate;
  enum { Untouched, OneValueNot255, Empty } outcome;
};

TEST(Amnesia, MethodsAndTruncation) {
  const MethodCase cases[] = {
      {0, false, MethodCase::Untouched},      {3, false, MethodCase::Untouched},
      {200, false, MethodCase::Untouched},    {1, false, MethodCase::OneValueNot255},
      {2, false, MethodCase::OneValueNot255}, {0, true, MethodCase::Empty},
      {1, true, MethodCase::Empty},           {2, true, MethodCase::Empty},
  };
  for (const auto &c : cases) {
    TempFolder folder;
    const std::string path = folder / "file.bin";
    const std::string link = folder / "link.bin";
    const auto original = Pattern(70000);
    WriteFileBytes(path, original);
    ASSERT_TRUE(::CreateHardLinkA(link.c_str(), path.c_str(), nullptr));

    EXPECT_TRUE(RenamingEngine().EraseFile(path, c.method, c.truncate)) << int(c.method);

    const auto left = ReadFileBytes(link);
    switch (c.outcome) {
    case MethodCase::Untouched:
      EXPECT_EQ(left, original) << int(c.method);
      break;
    case MethodCase::OneValueNot255:
      ASSERT_EQ(left.size(), original.size());
      EXPECT_TRUE(AllBytesEqual(left, left[0])) << int(c.method);
      EXPECT_NE(left[0], 255);
      break;
    case MethodCase::Empty:
      EXPECT_TRUE(left.empty()) << int(c.method);
      break;
    }
  }
}

TEST(Amnesia, ReadOnlyHiddenSystemFileIsErased) {
  TempFolder folder;
  const std::string path = folder / "locked-down.txt";
  WriteFileBytes(path, Pattern(100));
  ASSERT_TRUE(::SetFileAttributesA(path.c_str(),
                                   FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  EXPECT_TRUE(RenamingEngine().EraseFile(path, kEraseThreeTimes, true));
  EXPECT_TRUE(folder.Names().empty());
}

TEST(Amnesia, FileHeldOpenWithoutSharingKeepsNameAndContents) {
  TempFolder folder;
  const std::string path = folder / "in-use.txt";
  const auto original = Pattern(5000);
  WriteFileBytes(path, original);
  {
    FileHandle holder(::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder);
    EXPECT_FALSE(RenamingEngine().EraseFile(path, kEraseThreeTimes, true));
  }
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"in-use.txt"});
  EXPECT_EQ(ReadFileBytes(path), original);
}

TEST(Amnesia, FileThatMayBeDeletedButNotWrittenIsDeletedUntouched) {
  TempFolder folder;
  const std::string path = folder / "shared-delete.txt";
  const std::string link = folder / "link.txt";
  const auto original = Pattern(5000);
  WriteFileBytes(path, original);
  ASSERT_TRUE(::CreateHardLinkA(link.c_str(), path.c_str(), nullptr));
  {
    // Another reader that allows deleting but not writing.
    FileHandle holder(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder);
    EXPECT_TRUE(RenamingEngine().EraseFile(path, kEraseThreeTimes, true));
  }
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"link.txt"});
  EXPECT_EQ(ReadFileBytes(link), original);
}

TEST(Amnesia, MissingFileGivesFalseAndCreatesNothing) {
  TempFolder folder;
  EXPECT_FALSE(RenamingEngine().EraseFile(folder / "not-there.txt", kEraseThreeTimes, true));
  EXPECT_TRUE(folder.Names().empty());
}

TEST(Amnesia, WithoutRenameTheFileIsOverwrittenAndDeletedUnderItsName) {
  TempFolder folder;
  const std::string path = folder / "plain.txt";
  const std::string link = folder / "link.txt";
  WriteFileBytes(path, Pattern(3000));
  ASSERT_TRUE(::CreateHardLinkA(link.c_str(), path.c_str(), nullptr));
  TAmnesia engine;
  EXPECT_TRUE(engine.EraseFile(path, kEraseThreeTimes, false));
  const auto left = ReadFileBytes(link);
  ASSERT_EQ(left.size(), 3000u);
  EXPECT_TRUE(AllBytesEqual(left, left[0]));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"link.txt"});
}

TEST(Amnesia, RenameToRandomNameStaysInTheFolder) {
  TempFolder folder;
  const std::string path = folder / "name.txt";
  WriteFileBytes(path, Pattern(10));
  const std::string renamed = TAmnesia::RenameToRandomName(path);
  ASSERT_EQ(renamed.substr(0, folder.Path().size()), folder.Path());
  const std::string name = renamed.substr(folder.Path().size());
  EXPECT_TRUE(IsRandomName(name)) << name;
  EXPECT_EQ(folder.Names(), std::vector<std::string>{name});
  EXPECT_EQ(TAmnesia::RenameToRandomName(folder / "missing.txt"), folder / "missing.txt");
}

TEST(Amnesia, RandomNamesUseTheAlphabet) {
  for (int i = 0; i < 200; ++i)
    EXPECT_TRUE(IsRandomName(TAmnesia::MakeRandomName()));
}

TEST(Amnesia, TwoEnginesOnTwoThreads) {
  TempFolder folder;
  auto eraseMany = [&folder](const std::string &prefix) {
    for (int i = 0; i < 20; ++i) {
      const std::string path = folder / (prefix + std::to_string(i));
      WriteFileBytes(path, Pattern(20000));
      EXPECT_TRUE(RenamingEngine().EraseFile(path, kEraseThreeTimes, true));
    }
  };
  std::thread worker(eraseMany, "worker");
  eraseMany("main");
  worker.join();
  EXPECT_TRUE(folder.Names().empty());
}

// A sparse file on a nearly full file system: the first pass has to allocate
// real blocks and the write fails for real.
TEST(Amnesia, FailedWriteRaisesAndLeavesThePartlyOverwrittenFile) {
  const char *smallfs = std::getenv("VANIX_SMALLFS");
  if (!smallfs || !*smallfs)
    GTEST_SKIP() << "smallfs: no small file system";
  std::string folder = std::string("Z:") + smallfs;
  std::replace(folder.begin(), folder.end(), '/', '\\');
  folder += '\\';
  if (::GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "smallfs: small file system not mounted";
  const std::string path = folder + "sparse.bin";
  {
    FileHandle file(::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file);
    LARGE_INTEGER size;
    size.QuadPart = 8 * 1048576;
    ASSERT_TRUE(::SetFilePointerEx(file.get(), size, nullptr, FILE_BEGIN));
    ASSERT_TRUE(::SetEndOfFile(file.get()));
  }
  EXPECT_THROW(RenamingEngine().EraseFile(path, kEraseThreeTimes, true), EEraseWriteError);

  EXPECT_FALSE(FileExistsA(path));
  WIN32_FIND_DATAA record;
  FindHandle search(::FindFirstFileA((folder + "*").c_str(), &record));
  std::string left;
  if (search) {
    do {
      if (std::string(record.cFileName) != "." && std::string(record.cFileName) != "..")
        left = record.cFileName;
    } while (::FindNextFileA(search.get(), &record));
  }
  search.reset();
  ASSERT_TRUE(IsRandomName(left)) << left;
  std::uint8_t first = 0;
  {
    FileHandle file(::CreateFileA((folder + left).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    DWORD read = 0;
    ASSERT_TRUE(::ReadFile(file.get(), &first, 1, &read, nullptr));
    LARGE_INTEGER size;
    ::GetFileSizeEx(file.get(), &size);
    EXPECT_EQ(size.QuadPart, 8 * 1048576) << "not truncated";
  }
  EXPECT_EQ(first, kFirstPatternByte) << "the first pass began";
  ::DeleteFileA((folder + left).c_str());
}

} // namespace
} // namespace vanix

// The wipe engine against real files under Wine. A hard link to the file being
// erased keeps its data reachable after the erase, so the tests can see what
// the passes and the cut left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "erase/engine/EraseNames.h"
#include "erase/engine/OverwritePasses.h"
#include "erase/engine/U_Amnesia.h"
#include "shell/Handles.h"
#include "shell/WidePath.h"
#include "support/FileFixtures.h"
#include "support/HostileNames.h"
#include "support/SmallFileSystem.h"
#include "support/TempFolder.h"

namespace vanix {
namespace {

using test::FileHolder;
using test::ReadWideFile;
using test::TempFolder;
using test::WideExists;
using test::WideNames;
using test::WriteWideFile;
using test::WriteWideFileText;
using Names = std::vector<std::wstring>;

// Gives 3, 10, 17 and so on, wrapping at 256. Neighbouring bytes differ, so from two bytes up the
// original can't pass for an overwritten file of a single value.
std::vector<std::uint8_t> Pattern(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return bytes;
}

// Also true for no bytes at all, which is why the callers check the size first.
bool AllBytesEqual(const std::vector<std::uint8_t> &bytes, std::uint8_t value) {
  return std::all_of(bytes.begin(), bytes.end(), [value](std::uint8_t b) { return b == value; });
}

// The test for c < 128 must come before the cast: U+0141 would otherwise be cut down to 0x41 and
// pass as the letter A.
bool IsRandomName(const std::wstring &name) {
  return name.size() == kRandomNameLength && std::all_of(name.begin(), name.end(), [](wchar_t c) {
           return c < 128 && kRandomNameAlphabet.find(static_cast<char>(c)) != std::string_view::npos;
         });
}

// The move to a random name is off in a new engine, so tests that want it start from here.
TAmnesia RenamingEngine() {
  TAmnesia engine;
  engine.MoveToRandomName = true;
  return engine;
}

bool MakeHardLink(const std::wstring &link, const std::wstring &existing) {
  return ::CreateHardLinkW(ExtendedLengthPath(link).c_str(), ExtendedLengthPath(existing).c_str(), nullptr);
}

TEST(Amnesia, NewEngineDoesNotMove) { EXPECT_FALSE(TAmnesia().MoveToRandomName); }

TEST(Amnesia, ErasesFilesOfEverySizeAndLeavesNothing) {
  for (std::size_t size : {0u, 1u, 4096u, 1048576u, 1048577u, 3u * 1048576u + 5u}) {
    TempFolder folder;
    const std::wstring path = folder.WidePath() + L"secret.bin";
    const std::wstring link = folder.WidePath() + L"link.bin";
    WriteWideFile(path, Pattern(size));
    ASSERT_TRUE(MakeHardLink(link, path));

    const EraseReport report = RenamingEngine().Erase(path, kEraseThreeTimes, true);
    EXPECT_TRUE(report.erased) << size << " " << report.reason;
    EXPECT_EQ(report.otherNames, 1u) << "the hard link is named in the report";

    EXPECT_FALSE(WideExists(path));
    EXPECT_EQ(WideNames(folder.WidePath()), Names{L"link.bin"}) << "no renamed leftover, size " << size;
    EXPECT_TRUE(ReadWideFile(link).empty()) << "cut to 0, size " << size;
  }
}

// Every pass first, under the file's own name; then the move, the cut and the
// delete. Overwriting after a move would miss a small file's old copy.
TEST(Amnesia, OverwritesBeforeTheMoveThenCutsAndDeletes) {
  TempFolder folder;
  const std::wstring path = folder.WidePath() + L"small.txt";
  WriteWideFile(path, Pattern(300));
  TAmnesia engine = RenamingEngine();
  std::vector<EraseStep> steps;
  std::vector<Names> listings;
  std::wstring renamedTo;
  engine.OnStep = [&](EraseStep step, const std::wstring &where) {
    steps.push_back(step);
    listings.push_back(WideNames(folder.WidePath()));
    if (step == EraseStep::Renamed)
      renamedTo = where;
  };
  ASSERT_TRUE(engine.Erase(path, kEraseThreeTimes, true).erased);

  const std::vector<EraseStep> expected = {EraseStep::Pass,    EraseStep::Pass,      EraseStep::Pass,
                                           EraseStep::Renamed, EraseStep::Truncated, EraseStep::Deleted};
  EXPECT_EQ(steps, expected);
  for (int pass = 0; pass < 3; ++pass)
    EXPECT_EQ(listings[pass], Names{L"small.txt"}) << "pass " << pass;
  EXPECT_EQ(WideFolderOf(renamedTo), folder.WidePath());
  EXPECT_TRUE(IsRandomName(WideNameOf(renamedTo))) << WideToUtf8(renamedTo);
  EXPECT_EQ(listings[3], Names{WideNameOf(renamedTo)});
  EXPECT_TRUE(listings[5].empty());
}

// The outcome describes the data as seen through the hard link after the erase: as before,
// overwritten with one value other than 255, or cut to nothing.
struct MethodCase {
  std::uint8_t method;
  bool truncate;
  enum { Untouched, OneValueNot255, Empty } outcome;
};

TEST(Amnesia, MethodsAndTruncation) {
  // Only 1 and 2 overwrite; 0, 3 and 200 write nothing, yet the erase still returns true. With
  // truncation the data ends up empty whatever the method.
  const MethodCase cases[] = {
      {0, false, MethodCase::Untouched},      {3, false, MethodCase::Untouched},
      {200, false, MethodCase::Untouched},    {1, false, MethodCase::OneValueNot255},
      {2, false, MethodCase::OneValueNot255}, {0, true, MethodCase::Empty},
      {1, true, MethodCase::Empty},           {2, true, MethodCase::Empty},
  };
  for (const auto &c : cases) {
    TempFolder folder;
    const std::wstring path = folder.WidePath() + L"file.bin";
    const std::wstring link = folder.WidePath() + L"link.bin";
    const auto original = Pattern(70000);
    WriteWideFile(path, original);
    ASSERT_TRUE(MakeHardLink(link, path));

    EXPECT_TRUE(RenamingEngine().EraseFile(path, c.method, c.truncate)) << int(c.method);

    const auto left = ReadWideFile(link);
    switch (c.outcome) {
    case MethodCase::Untouched:
      EXPECT_EQ(left, original) << int(c.method);
      break;
    case MethodCase::OneValueNot255:
      // Stops here on a wrong size, because left[0] below needs at least one byte.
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
  const std::wstring path = folder.WidePath() + L"locked-down.txt";
  WriteWideFile(path, Pattern(100));
  ASSERT_TRUE(::SetFileAttributesW(path.c_str(),
                                   FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  const EraseReport report = RenamingEngine().Erase(path, kEraseThreeTimes, true);
  EXPECT_TRUE(report.erased) << report.reason;
  EXPECT_TRUE(WideNames(folder.WidePath()).empty());
}

// Indexers, scanners and viewers hold files with read and delete sharing: a
// delete would succeed, but nothing could be overwritten. Such a file is not
// touched at all, and the report says why.
TEST(Amnesia, FileHeldByAnotherProgramIsNotTouched) {
  const struct {
    const char *what;
    DWORD share;
  } holders[] = {
      {"no sharing", 0},
      {"read and delete sharing", FILE_SHARE_READ | FILE_SHARE_DELETE},
      {"read, write and delete sharing", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE},
  };
  for (const auto &h : holders) {
    TempFolder folder;
    const std::wstring path = folder.WidePath() + L"in-use.txt";
    const auto original = Pattern(5000);
    WriteWideFile(path, original);
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
    {
      FileHolder holder(path, GENERIC_READ, h.share);
      ASSERT_TRUE(holder.Holding()) << h.what;
      const EraseReport report = RenamingEngine().Erase(path, kEraseThreeTimes, true);
      EXPECT_FALSE(report.erased) << h.what;
      EXPECT_EQ(report.reason, "in use by another program") << h.what;
      EXPECT_EQ(report.remainingPath, path) << h.what;
    }
    EXPECT_EQ(WideNames(folder.WidePath()), Names{L"in-use.txt"}) << h.what;
    EXPECT_EQ(ReadWideFile(path), original) << h.what;
    EXPECT_TRUE(::GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY)
        << "attribute put back, " << h.what;
  }
}

// The row names the holder when the system can tell (under Wine the
// Restart Manager is not there: the test above shows the plain reason then),
// and the query is asked only for a file that another program holds.
TEST(Amnesia, AHeldFileNamesItsHolder) {
  TempFolder folder;
  const std::wstring held = folder.WidePath() + L"held.txt";
  const std::wstring absent = folder.WidePath() + L"absent.txt";
  const auto original = Pattern(3000);
  WriteWideFile(held, original);
  std::vector<std::wstring> asked;
  TAmnesia engine = RenamingEngine();
  const struct {
    const char *what;
    std::optional<std::vector<HoldingProgram>> answer;
    std::string reason;
  } cases[] = {
      {"one holder", std::vector<HoldingProgram>{{L"Notepad", 1234, false}}, "in use by Notepad (1234)"},
      {"a service and a program",
       std::vector<HoldingProgram>{{L"Search Indexer", 640, true}, {L"Viewer", 99, false}},
       "in use by the service Search Indexer (640) and Viewer (99)"},
      {"the query failed", std::nullopt, "in use by another program"},
      {"nobody found", std::vector<HoldingProgram>{}, "in use by another program"},
  };
  FileHolder holder(held, GENERIC_READ, FILE_SHARE_READ);
  ASSERT_TRUE(holder.Holding());
  for (const auto &c : cases) {
    asked.clear();
    engine.Holders = [&](const std::wstring &path) {
      asked.push_back(path);
      return c.answer;
    };
    const EraseReport report = engine.Erase(held, kEraseThreeTimes, true);
    EXPECT_FALSE(report.erased) << c.what;
    EXPECT_EQ(report.reason, c.reason) << c.what;
    EXPECT_EQ(asked, std::vector<std::wstring>{held}) << c.what;
  }
  EXPECT_EQ(ReadWideFile(held), original);
  asked.clear();
  EXPECT_EQ(engine.Erase(absent, kEraseThreeTimes, true).reason, "not found");
  EXPECT_TRUE(asked.empty()) << "asked for a file nobody holds";
}

// A lister that answers what a case says, whatever the file.
StreamLister Answering(StreamListing listing) {
  return [listing](const std::wstring &, HANDLE) { return listing; };
}

// The named streams come first: a listing that fails, a name that is not
// opened and a stream that is not there (or is another file) fail the row
// before anything is written, and nothing of the file or beside it changes.
// (Drives here keep no streams; the stream erase itself is shown on an NTFS
// image by stream_witness.sh.)
TEST(Amnesia, AStreamThatCannotBeErasedFailsTheFileBeforeItIsTouched) {
  const struct {
    const char *what;
    StreamListing listing;
    std::string reason;
  } cases[] = {
      {"listing failed",
       {"its named streams could not be listed (error 5)", {}},
       "its named streams could not be listed (error 5)"},
      {"a name out of the file",
       {"", {{L"..\\beside.txt", 10}}},
       "stream \"..\\beside.txt\" has a name that is not opened"},
      {"a second colon",
       {"", {{L"beside.txt:$DATA", 10}}},
       "stream \"beside.txt:$DATA\" has a name that is not opened"},
      {"the unnamed stream", {"", {{L":$DATA", 10}}}, "stream \":$DATA\" has a name that is not opened"},
      {"an empty name", {"", {{L"", 10}}}, "stream \"\" has a name that is not opened"},
      {"not there", {"", {{L"absent", 10}}}, "stream \"absent\" not found"},
  };
  for (const auto &c : cases) {
    TempFolder folder;
    const std::wstring path = folder.WidePath() + L"secret.bin";
    const auto original = Pattern(5000);
    WriteWideFile(path, original);
    WriteWideFile(folder.WidePath() + L"beside.txt", Pattern(10));
    TAmnesia engine = RenamingEngine();
    engine.ListStreams = Answering(c.listing);
    bool written = false;
    engine.OnWritten = [&](std::uint64_t) { written = true; };
    const EraseReport report = engine.Erase(path, kEraseThreeTimes, true);
    EXPECT_FALSE(report.erased) << c.what;
    EXPECT_EQ(report.reason, c.reason) << c.what;
    EXPECT_EQ(report.remainingPath, path) << c.what;
    EXPECT_EQ(report.streamsErased, 0u) << c.what;
    EXPECT_FALSE(written) << c.what;
    EXPECT_EQ(WideNames(folder.WidePath()), (Names{L"beside.txt", L"secret.bin"})) << c.what;
    EXPECT_EQ(ReadWideFile(path), original) << c.what;
    EXPECT_EQ(ReadWideFile(folder.WidePath() + L"beside.txt"), Pattern(10)) << c.what;
  }
}

// Where a drive keeps no streams, Wine hands "file:name" to the host as a
// name of its own: a file called "secret.bin:zone" beside the file is another
// file, and is never written as the file's stream.
TEST(Amnesia, AStreamPathThatReachesAnotherFileIsNotWritten) {
  TempFolder folder;
  const std::wstring path = folder.WidePath() + L"secret.bin";
  const std::wstring other = path + L":zone";
  WriteWideFile(path, Pattern(3000));
  WriteWideFile(other, Pattern(700));
  if (ReadWideFile(other) != Pattern(700) || ReadWideFile(path) != Pattern(3000))
    GTEST_SKIP() << "this drive makes no file named secret.bin:zone";
  TAmnesia engine = RenamingEngine();
  engine.ListStreams = Answering({"", {{L"zone", 700}}});
  const EraseReport report = engine.Erase(path, kEraseThreeTimes, true);
  EXPECT_FALSE(report.erased);
  EXPECT_EQ(report.reason, "stream \"zone\" is not a stream of this file");
  EXPECT_EQ(ReadWideFile(other), Pattern(700));
  EXPECT_EQ(ReadWideFile(path), Pattern(3000));
}

// A host hard link named "secret.bin:zone" is what Wine opens for that
// stream path on a drive without streams: the same inode, so it passes as a
// stream of the file and, as on ntfs-3g, is refused beside the file's own
// exclusive handle (sharing per inode). Then every stream is tried before any
// is written: a missing second stream leaves the first, which is the file
// itself here, unwritten; with the first alone the file is erased through it.
TEST(Amnesia, WhereSharingIsPerFileEveryStreamIsTriedBeforeAnyIsWritten) {
  TempFolder folder;
  const std::wstring path = folder.WidePath() + L"secret.bin";
  WriteWideFile(path, Pattern(3000));
  if (!MakeHardLink(path + L":zone", path) || ReadWideFile(path + L":zone") != Pattern(3000))
    GTEST_SKIP() << "this drive makes no hard link named secret.bin:zone";
  TAmnesia engine = RenamingEngine();
  engine.ListStreams = Answering({"", {{L"zone", 3000}, {L"absent", 5}}});
  EraseReport report = engine.Erase(path, kEraseThreeTimes, true);
  EXPECT_FALSE(report.erased);
  EXPECT_EQ(report.reason, "stream \"absent\" not found");
  EXPECT_EQ(report.streamsErased, 0u);
  EXPECT_EQ(ReadWideFile(path), Pattern(3000)) << "written before every stream was opened";

  std::uint64_t listed = 0;
  std::uint64_t written = 0;
  engine.ListStreams = Answering({"", {{L"zone", 3000}}});
  engine.OnStreamsListed = [&](std::uint64_t bytes) {
    listed = bytes;
    EXPECT_EQ(written, 0u) << "told before the passes";
  };
  engine.OnWritten = [&](std::uint64_t bytes) { written += bytes; };
  report = engine.Erase(path, kEraseThreeTimes, true);
  EXPECT_TRUE(report.erased) << report.reason;
  EXPECT_EQ(report.streamsErased, 1u);
  EXPECT_EQ(report.streamBytes, 3000u);
  EXPECT_EQ(listed, 3000u);
  EXPECT_EQ(written, 3u * 3000) << "the stream's passes; the file was cut to 0 by them";
  EXPECT_FALSE(WideExists(path));
}

// The system's lister on a drive without streams: nothing to erase, the file
// is erased as before (Wine answers ERROR_HANDLE_EOF, Windows' "none").
TEST(Amnesia, TheSystemListerFindsNoStreamHereAndTheFileIsErased) {
  TempFolder folder;
  const std::wstring path = folder.WidePath() + L"plain.txt";
  WriteWideFile(path, Pattern(100));
  HANDLE none = INVALID_HANDLE_VALUE;
  const StreamListing listing = ListStreamsOfSystem(ExtendedLengthPath(path), none);
  EXPECT_EQ(listing.Failure, "");
  EXPECT_TRUE(listing.Streams.empty());
  bool listed = false;
  TAmnesia engine = RenamingEngine();
  engine.OnStreamsListed = [&](std::uint64_t) { listed = true; };
  const EraseReport report = engine.Erase(path, kEraseThreeTimes, true);
  EXPECT_TRUE(report.erased) << report.reason;
  EXPECT_EQ(report.streamsErased, 0u);
  EXPECT_FALSE(listed) << "told only of streams found";
}

TEST(Amnesia, WhatCannotBeErasedIsSaidAndNothingIsCreated) {
  TempFolder folder;
  ASSERT_TRUE(::CreateDirectoryW((folder.WidePath() + L"sub").c_str(), nullptr));
  const struct {
    std::wstring path;
    const char *reason;
  } cases[] = {
      {folder.WidePath() + L"not-there.txt", "not found"},
      {folder.WidePath() + L"missing\\file.txt", "not found"},
      {folder.WidePath() + L"sub", "is a folder"},
      {L"relative.txt", "not an absolute path"},
  };
  for (const auto &c : cases) {
    const EraseReport report = RenamingEngine().Erase(c.path, kEraseThreeTimes, true);
    EXPECT_FALSE(report.erased) << WideToUtf8(c.path);
    EXPECT_EQ(report.reason, c.reason) << WideToUtf8(c.path);
  }
  EXPECT_EQ(WideNames(folder.WidePath()), Names{L"sub"});
}

// A link is never followed: neither the link nor what it points at changes.
TEST(Amnesia, LinksAreNotFollowed) {
  TempFolder folder;
  const std::wstring target = folder.WidePath() + L"target.txt";
  const std::wstring link = folder.WidePath() + L"link.txt";
  const std::wstring sameNameFolder = folder.WidePath() + L"elsewhere\\";
  const std::wstring sameNameLink = folder.WidePath() + L"secret.txt";
  const auto original = Pattern(4000);
  WriteWideFile(target, original);
  ASSERT_TRUE(::CreateDirectoryW(sameNameFolder.c_str(), nullptr));
  WriteWideFile(sameNameFolder + L"secret.txt", original);
  ASSERT_TRUE(::CreateDirectoryW((folder.WidePath() + L"real-folder").c_str(), nullptr));
  if (!test::MakeUnixSymlink(target, link) ||
      !test::MakeUnixSymlink(sameNameFolder + L"secret.txt", sameNameLink) ||
      !test::MakeUnixSymlink(folder.WidePath() + L"real-folder", folder.WidePath() + L"folder-link"))
    GTEST_SKIP() << "fixture: no link fixture (Unix symbolic links cannot be made here)";

  for (const std::wstring &path : {link, sameNameLink, folder.WidePath() + L"folder-link"}) {
    const EraseReport report = RenamingEngine().Erase(path, kEraseThreeTimes, true);
    EXPECT_FALSE(report.erased) << WideToUtf8(path);
    EXPECT_EQ(report.reason, "is a link") << WideToUtf8(path);
  }
  EXPECT_EQ(ReadWideFile(target), original);
  EXPECT_EQ(ReadWideFile(sameNameFolder + L"secret.txt"), original);
  EXPECT_EQ(WideNames(folder.WidePath()),
            (Names{L"elsewhere", L"folder-link", L"link.txt", L"real-folder", L"secret.txt", L"target.txt"}));
}

// Names the system would normalise or that look like others: exactly the
// named file goes, its look-alike stays.
TEST(Amnesia, ErasesExactlyTheNamedFile) {
  for (const test::HostileName &c : test::HostileNames()) {
    TempFolder folder;
    const std::wstring path = folder.WidePath() + c.name;
    const std::wstring other = folder.WidePath() + c.lookAlike;
    WriteWideFile(path, Pattern(2000));
    if (!c.lookAlike.empty())
      WriteWideFile(other, Pattern(3000));
    const EraseReport report = RenamingEngine().Erase(path, kEraseThreeTimes, true);
    EXPECT_TRUE(report.erased) << WideToUtf8(c.name) << ": " << report.reason;
    EXPECT_EQ(WideNames(folder.WidePath()), c.lookAlike.empty() ? Names{} : Names{c.lookAlike})
        << WideToUtf8(c.name);
    if (!c.lookAlike.empty()) {
      EXPECT_EQ(ReadWideFile(other), Pattern(3000)) << WideToUtf8(c.name);
    }
  }
}

TEST(Amnesia, ErasesAFileWithAPathOverThreeHundredCharacters) {
  TempFolder folder;
  std::wstring deep = folder.WidePath();
  for (int level = 0; level < 4; ++level) {
    deep += std::wstring(70, static_cast<wchar_t>(L'a' + level)) + L"\\";
    ASSERT_TRUE(::CreateDirectoryW(ExtendedLengthPath(deep).c_str(), nullptr));
  }
  const std::wstring path = deep + L"long-secret.txt";
  ASSERT_GT(path.size(), 300u);
  WriteWideFile(path, Pattern(5000));
  const EraseReport report = RenamingEngine().Erase(path, kEraseThreeTimes, true);
  EXPECT_TRUE(report.erased) << report.reason;
  EXPECT_TRUE(WideNames(deep).empty());
}

// Truncation is off too, so the link keeps its 3000 bytes and shows what the last pass wrote.
TEST(Amnesia, WithoutRenameTheFileIsOverwrittenAndDeletedUnderItsName) {
  TempFolder folder;
  const std::wstring path = folder.WidePath() + L"plain.txt";
  const std::wstring link = folder.WidePath() + L"link.txt";
  WriteWideFile(path, Pattern(3000));
  ASSERT_TRUE(MakeHardLink(link, path));
  // Built directly and not through RenamingEngine(), so the move stays off.
  TAmnesia engine;
  std::vector<EraseStep> steps;
  engine.OnStep = [&](EraseStep step, const std::wstring &) { steps.push_back(step); };
  EXPECT_TRUE(engine.EraseFile(path, kEraseThreeTimes, false));
  EXPECT_EQ(std::count(steps.begin(), steps.end(), EraseStep::Renamed), 0);
  const auto left = ReadWideFile(link);
  ASSERT_EQ(left.size(), 3000u);
  EXPECT_TRUE(AllBytesEqual(left, left[0]));
  EXPECT_EQ(WideNames(folder.WidePath()), Names{L"link.txt"});
}

TEST(Amnesia, RandomNamesUseTheAlphabet) {
  for (int i = 0; i < 200; ++i) {
    const std::string name = TAmnesia::MakeRandomName();
    EXPECT_TRUE(IsRandomName(std::wstring(name.begin(), name.end()))) << name;
  }
}

// Each erase has its own engine, but all work in one folder. The two prefixes keep the threads'
// own files apart, while the random names of both land in the same place.
TEST(Amnesia, TwoEnginesOnTwoThreads) {
  TempFolder folder;
  auto eraseMany = [&folder](const std::wstring &prefix) {
    for (int i = 0; i < 20; ++i) {
      const std::wstring path = folder.WidePath() + prefix + std::to_wstring(i);
      WriteWideFile(path, Pattern(20000));
      EXPECT_TRUE(RenamingEngine().EraseFile(path, kEraseThreeTimes, true));
    }
  };
  std::thread worker(eraseMany, L"worker");
  eraseMany(L"main");
  // The join must come before the listing, and before folder, which the worker uses by reference,
  // goes out of scope.
  worker.join();
  EXPECT_TRUE(WideNames(folder.WidePath()).empty());
}

// A sparse file on a nearly full file system: the first pass has to allocate
// real blocks and the write fails for real. The file keeps its own name (the
// move comes after the passes) and its length; the report says why.
TEST(Amnesia, FailedWriteLeavesTheFileUnderItsOwnName) {
  const test::SmallFileSystem small = test::FindSmallFileSystem();
  ASSERT_EQ(small.refusal, "");
  if (small.folder.empty())
    GTEST_SKIP() << small.skipReason;
  const std::wstring &folder = small.folder;
  const std::wstring path = folder + L"sparse.bin";
  {
    FileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file);
    LARGE_INTEGER size;
    size.QuadPart = 8 * 1048576;
    ASSERT_TRUE(::SetFilePointerEx(file.get(), size, nullptr, FILE_BEGIN));
    ASSERT_TRUE(::SetEndOfFile(file.get()));
  }
  const EraseReport report = RenamingEngine().Erase(path, kEraseThreeTimes, true);
  EXPECT_FALSE(report.erased);
  EXPECT_EQ(report.reason.rfind("could not overwrite", 0), 0u) << report.reason;
  EXPECT_EQ(report.remainingPath, path);
  EXPECT_EQ(WideNames(folder), (Names{L"sparse.bin", test::kSmallFileSystemMarker}));
  const auto left = ReadWideFile(path);
  EXPECT_EQ(left.size(), 8u * 1048576) << "not cut";
  ASSERT_FALSE(left.empty());
  EXPECT_EQ(left[0], kFirstPatternByte) << "the first pass began";
  ::DeleteFileW(path.c_str());
}

// A path that passes through a link in any part is refused, not only a link
// as the file's own name; the target keeps every file. Letter case and odd
// names that reach the file itself are still erased.
TEST(Amnesia, PathsThroughALinkAreRefused) {
  TempFolder folder;
  const std::wstring base = folder.WidePath();
  test::CreateWideFolder(base + L"real");
  test::CreateWideFolder(base + L"real\\sub");
  const std::wstring target = base + L"real\\sub\\f.txt";
  const auto original = Pattern(4000);
  WriteWideFile(target, original);
  // A path too long for the system to name back in one call (Wine's stops at
  // MAX_PATH characters): the check goes by the volume and the path below it.
  std::wstring deep = L"real\\";
  for (int level = 0; level < 4; ++level) {
    deep += std::wstring(70, static_cast<wchar_t>(L'a' + level)) + L"\\";
    test::CreateWideFolder(base + deep);
  }
  WriteWideFile(base + deep + L"long.txt", original);
  if (!test::MakeUnixSymlink(base + L"real", base + L"linked-folder") ||
      !test::MakeUnixSymlink(base + L"real\\sub", base + L"real\\linked-sub"))
    GTEST_SKIP() << "fixture: no link fixture (Unix symbolic links cannot be made here)";

  const struct {
    std::wstring path;
    const char *reason; // "" when the file is erased
  } cases[] = {
      {base + L"linked-folder\\sub\\f.txt", "is a link"},
      {base + L"real\\linked-sub\\f.txt", "is a link"},
      {base + L"linked-folder\\linked-sub\\f.txt", "is a link"},
      {base + L"linked-folder" + deep.substr(4) + L"long.txt", "is a link"},
  };
  for (const auto &c : cases) {
    const EraseReport report = RenamingEngine().Erase(c.path, kEraseThreeTimes, true);
    EXPECT_FALSE(report.erased) << WideToUtf8(c.path);
    EXPECT_EQ(report.reason, c.reason) << WideToUtf8(c.path);
    EXPECT_EQ(report.remainingPath, c.path);
  }
  EXPECT_EQ(ReadWideFile(target), original);
  EXPECT_EQ(WideNames(base + L"real\\sub"), Names{L"f.txt"});
  EXPECT_EQ(ReadWideFile(base + deep + L"long.txt"), original);

  // The same file named in another letter case is the file itself.
  const std::wstring otherCase = base + L"REAL\\Sub\\F.TXT";
  const EraseReport report = RenamingEngine().Erase(otherCase, kEraseThreeTimes, true);
  EXPECT_TRUE(report.erased) << report.reason;
  EXPECT_TRUE(WideNames(base + L"real\\sub").empty());
}

// The failure paths that the platform cannot be made to take on demand, through
// the engine's table of file calls. Each row breaks one call and says where
// the file must be afterwards and what the report says.
TEST(Amnesia, FailedStepsAreReportedAndTheFileIsFoundAgain) {
  enum Where { OwnName, RandomName, Gone };
  struct Case {
    const char *what;
    std::function<void(EraseFileCalls &)> breakCalls;
    bool erased;
    const char *reasonStart;
    Where where;
    const char *noteStart;
  };
  const auto failInfo = [](FILE_INFO_BY_HANDLE_CLASS failing, int skip = 0) {
    return [failing, skip](EraseFileCalls &calls) {
      auto seen = std::make_shared<int>(0);
      calls.SetInfo = [failing, skip, seen](HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, void *info,
                                            DWORD size) {
        if (kind == failing && (*seen)++ >= skip) {
          ::SetLastError(ERROR_IO_DEVICE);
          return FALSE;
        }
        return ::SetFileInformationByHandle(file, kind, info, size);
      };
    };
  };
  const Case cases[] = {
      {"a short write",
       [](EraseFileCalls &calls) {
         calls.Write = [](HANDLE file, const void *data, DWORD size, DWORD *written, OVERLAPPED *at) {
           const BOOL ok = ::WriteFile(file, data, size / 2, written, at);
           return ok;
         };
       },
       false, "could not overwrite (the device took fewer bytes", OwnName, ""},
      {"a failed flush",
       [](EraseFileCalls &calls) {
         calls.Flush = [](HANDLE) {
           ::SetLastError(ERROR_IO_DEVICE);
           return FALSE;
         };
       },
       false, "could not flush the overwrite to the device (error 1117)", OwnName, ""},
      {"a failed cut after the move", failInfo(FileEndOfFileInfo), false,
       "could not be cut to length 0 (error 1117)", OwnName, ""},
      {"a failed delete after the move", failInfo(FileDispositionInfo), false,
       "could not be deleted (error 1117)", OwnName, ""},
      {"a failed delete and a failed move back",
       [](EraseFileCalls &calls) {
         auto renames = std::make_shared<int>(0);
         calls.SetInfo = [renames](HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, void *info, DWORD size) {
           if (kind == FileDispositionInfo || (kind == FileRenameInfo && (*renames)++ > 0)) {
             ::SetLastError(ERROR_IO_DEVICE);
             return FALSE;
           }
           return ::SetFileInformationByHandle(file, kind, info, size);
         };
       },
       false, "could not be deleted (error 1117)", RandomName, ""},
      {"a delete that reports success and does nothing",
       [](EraseFileCalls &calls) {
         calls.SetInfo = [](HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, void *info, DWORD size) {
           return kind == FileDispositionInfo ? TRUE : ::SetFileInformationByHandle(file, kind, info, size);
         };
       },
       false, "still exists after the delete", RandomName, ""},
      {"a failed move", failInfo(FileRenameInfo), true, "", Gone,
       "could not be moved to a random name (error 1117)"},
  };
  for (const Case &c : cases) {
    TempFolder folder;
    const std::wstring path = folder.WidePath() + L"secret.bin";
    WriteWideFile(path, Pattern(10000));
    TAmnesia engine = RenamingEngine();
    c.breakCalls(engine.Calls);
    const EraseReport report = engine.Erase(path, kEraseThreeTimes, true);
    EXPECT_EQ(report.erased, c.erased) << c.what;
    EXPECT_EQ(report.reason.rfind(c.reasonStart, 0), 0u) << c.what << ": " << report.reason;
    EXPECT_EQ(report.note.rfind(c.noteStart, 0), 0u) << c.what << ": " << report.note;
    const Names left = WideNames(folder.WidePath());
    switch (c.where) {
    case OwnName:
      EXPECT_EQ(left, Names{L"secret.bin"}) << c.what;
      EXPECT_EQ(report.remainingPath, path) << c.what;
      break;
    case RandomName:
      ASSERT_EQ(left.size(), 1u) << c.what;
      EXPECT_TRUE(IsRandomName(left[0])) << c.what;
      EXPECT_EQ(report.remainingPath, folder.WidePath() + left[0]) << c.what;
      break;
    case Gone:
      EXPECT_TRUE(left.empty()) << c.what;
      EXPECT_TRUE(report.remainingPath.empty()) << c.what;
      break;
    }
  }
}

// A held file on a real full disk is covered above; here the write path
// itself: every pass reaches the device through the flush before the next
// pass begins, at explicit offsets, in blocks of at most one pattern buffer.
TEST(OverwritePasses, EachPassIsFlushedBeforeTheNext) {
  TempFolder folder;
  const std::wstring path = folder.WidePath() + L"passes.bin";
  // Two full buffers and 7 bytes make three writes for each pass, the last one short.
  const std::uint64_t length = 2 * kPatternBufferSize + 7;
  WriteWideFile(path, Pattern(static_cast<std::size_t>(length)));
  FileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(file);
  std::vector<std::string> calls;
  // Starts from the real calls and wraps two of them: they are noted in the list and then carried
  // out, so the file's contents can be checked too.
  EraseFileCalls counting = SystemEraseFileCalls();
  counting.Write = [&](HANDLE h, const void *data, DWORD size, DWORD *written, OVERLAPPED *at) {
    // Offset holds the low 32 bits of the position, which is enough for a file of this length.
    calls.push_back("write " + std::to_string(at->Offset) + " " + std::to_string(size));
    return ::WriteFile(h, data, size, written, at);
  };
  counting.Flush = [&](HANDLE h) {
    calls.push_back("flush");
    return ::FlushFileBuffers(h);
  };
  OverwritePlan plan;
  plan.Length = length;
  plan.Passes = 2;
  // The first pass writes 0x10 and the second 0x11, so the final contents tell which pass came
  // last.
  plan.ValueOf = [](std::size_t pass) { return static_cast<std::uint8_t>(0x10 + pass); };
  std::uint64_t total = 0;
  // The callback gets the bytes of each write, not a running total; summed over two passes they
  // must give twice the length.
  plan.OnWritten = [&](std::uint64_t bytes) { total += bytes; };
  plan.OnPassDone = [&](std::size_t pass) { calls.push_back("pass " + std::to_string(pass)); };
  ASSERT_EQ(WriteOverwritePasses(file.get(), plan, counting), "");
  // The handle was opened without sharing, so it must be closed before the file can be read back.
  file.reset();
  const std::string mib = std::to_string(kPatternBufferSize), twoMib = std::to_string(2 * kPatternBufferSize);
  // The flush belongs to the pass and comes before the pass is reported done; joining two of these
  // lists also shows that the second pass starts again at offset 0.
  const std::vector<std::string> once = {"write 0 " + mib, "write " + mib + " " + mib,
                                         "write " + twoMib + " 7", "flush"};
  std::vector<std::string> expected = once;
  expected.push_back("pass 0");
  expected.insert(expected.end(), once.begin(), once.end());
  expected.push_back("pass 1");
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(total, 2 * length);
  const auto left = ReadWideFile(path);
  ASSERT_EQ(left.size(), length);
  EXPECT_TRUE(AllBytesEqual(left, 0x11));
}

} // namespace
} // namespace vanix

namespace vanix {
namespace {

// What the file system says of a file reaches the report; Wine reports no
// compression, encryption or cloud attribute and calls every drive a local
// NTFS one, so those answers come through the engine's seam. What the real
// calls answer here is checked too: a plain file on a plain drive.
TEST(Amnesia, WhatTheFileSystemSaysBecomesTheCaveatsOrARefusal) {
  {
    TempFolder folder;
    const std::wstring path = folder.WidePath() + L"plain.txt";
    WriteWideFileText(path, "plain");
    const EraseReport report = RenamingEngine().Erase(path, kEraseThreeTimes, true);
    EXPECT_TRUE(report.erased) << report.reason;
    EXPECT_TRUE(report.caveats.empty()) << "Wine's drives are local NTFS ones with no such attribute";
  }
  const VolumeFacts localNtfs{true, L"NTFS", 0, VolumeLocation::Local};
  VolumeFacts share = localNtfs;
  share.Location = VolumeLocation::Network;
  const struct {
    const char *name;
    std::uint32_t entryAttributes;
    std::uint32_t reparseTag;
    VolumeFacts volume;
    bool erased;
    std::vector<Caveat> caveats;
    const char *reasonStart;
  } cases[] = {
      {"compressed", 0x820, 0, localNtfs, true, {Caveat::Compressed}, ""},
      {"encrypted and compressed", 0x4820, 0, localNtfs, true, {Caveat::Compressed, Caveat::Encrypted}, ""},
      {"on a share", 0x20, 0, share, true, {Caveat::Network}, ""},
      {"on ReFS",
       0x20,
       0,
       VolumeFacts{true, L"ReFS", 0, VolumeLocation::Local},
       true,
       {Caveat::NewPlaces},
       ""},
      {"a cloud placeholder", 0x400420, 0x9000101A, localNtfs, false, {}, "is a cloud file"},
      {"recalled on open", 0x40020, 0, localNtfs, false, {}, "is a cloud file"},
      {"offline", 0x1020, 0, localNtfs, false, {}, "is offline"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::wstring path = folder.WidePath() + L"report.docx";
    WriteWideFileText(path, "the user's words");
    TAmnesia engine = RenamingEngine();
    int opened = 0;
    engine.Reach.ReadPath = [&](const std::wstring &longPath) {
      EXPECT_EQ(longPath, ExtendedLengthPath(path));
      PathFacts facts = SystemReachCalls().ReadPath(longPath);
      EXPECT_TRUE(facts.Known) << "the real entry is read";
      facts.Attributes |= c.entryAttributes;
      facts.ReparseTag = c.reparseTag;
      return facts;
    };
    engine.Reach.ReadVolume = [&](HANDLE, const std::wstring &) {
      ++opened;
      return c.volume;
    };
    const EraseReport report = engine.Erase(path, kEraseThreeTimes, true);
    EXPECT_EQ(report.erased, c.erased) << report.reason;
    EXPECT_EQ(report.caveats, c.caveats);
    EXPECT_TRUE(report.reason.starts_with(c.reasonStart)) << report.reason;
    if (!c.erased) {
      // Not opened at all, so nothing could fetch it; the file is as it was.
      EXPECT_EQ(opened, 0);
      const std::string words = "the user's words";
      EXPECT_EQ(ReadWideFile(path), std::vector<std::uint8_t>(words.begin(), words.end()));
      EXPECT_EQ(WideNames(folder.WidePath()), Names{L"report.docx"});
    } else {
      EXPECT_EQ(opened, 1);
      EXPECT_TRUE(WideNames(folder.WidePath()).empty());
    }
  }
}

// What Wine answers for a drive of its own: no seek penalty and no TRIM
// answer, so "unknown", never a hard disk.
TEST(Amnesia, TheDeviceOfADriveIsAskedOnceAndWhatItDoesNotSayStaysUnknown) {
  const DriveMedium medium = QueryDriveMedium(L"C:");
  EXPECT_NE(KindOfMedium(medium), MediumKind::HardDisk);
  DriveMediumCache cache;
  int asked = 0;
  cache.Query = [&](const std::wstring &drive) {
    ++asked;
    return QueryDriveMedium(drive);
  };
  const MediumKind first = cache.KindOf(L"C:");
  EXPECT_EQ(cache.KindOf(L"C:"), first);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(KindOfMedium(QueryDriveMedium(L"\\\\server\\share")), MediumKind::Unknown);
}

} // namespace
} // namespace vanix

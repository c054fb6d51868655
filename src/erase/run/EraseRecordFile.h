#pragma once

// The records of erases in hand (EraseRecord.h) as files of the data folder.
//
// Each process that erases keeps one record file, made at its first erase and
// held open without any sharing until the process ends, when it is deleted.
// While its owner lives nobody else can open it; once the owner is gone
// (killed, crashed, its machine switched off) it can be opened. That is how a
// start tells an erase cut short from one still running in a window or in
// another vanixc beside it: the record of a live process is never reported.
//
// The record is written in place, through a view of the file mapped into
// memory (a write costs no system call, so small files are not slowed): the
// file in hand before its first pass, its random name once moved, and zero
// bytes over all of it as soon as the outcome is known (the name it held does
// not stay in the file). Not flushed to the device on each file: what a
// killed process wrote to the view is in the system's cache and reaches the
// file all the same; after a power cut the check of the format makes a torn
// record read as malformed.
#include <windows.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "erase/run/EraseRecord.h"
#include "erase/engine/U_Amnesia.h"
#include "shell/Handles.h"

namespace vanix {

class TEraseRecordFile final : public EraseWitness {
public:
  // `dataFolder` with a trailing backslash. Nothing is made before the first
  // erase. An erase never waits for or fails because of its record: when the
  // file cannot be made, erases go on without one.
  explicit TEraseRecordFile(std::wstring dataFolder);
  // Deletes the record file.
  ~TEraseRecordFile() override;
  TEraseRecordFile(const TEraseRecordFile &) = delete;
  TEraseRecordFile &operator=(const TEraseRecordFile &) = delete;

  // One file at a time, from any thread.
  void InHand(const std::wstring &path) override;
  void MovedTo(const std::wstring &path) override;
  void Released() override;

  // The record file's full path; empty before the first erase.
  std::wstring FilePath() const;

private:
  bool Open();
  // A view of at least `size` bytes of the file (which grows to it).
  bool MapAtLeast(std::size_t size);
  void WriteAtStart(const std::string &bytes);
  void Clear();

  mutable std::mutex lock_;
  std::wstring folder_;
  std::wstring filePath_;
  FileHandle file_;
  KernelHandle mapping_;
  MappedView view_;
  std::size_t mapped_ = 0;
  bool cannotOpen_ = false;
  EraseRecord inHand_;
  std::size_t extent_ = 0; // the bytes the record written last covers
};

// A file whose erase was cut short, found through its record.
struct InterruptedErase {
  std::wstring path;  // as it was listed
  std::wstring where; // where it is now: its own path, or the random name it was moved to
  std::int64_t size = 0;
};

// The records that processes which are gone left in `dataFolder`: each file
// still there under its own or its random name, in the order of the records'
// names. Records of live processes are left alone. A record with no file in
// hand, a malformed one, and one whose file is gone under both names (on a
// drive that is there) are removed; a record whose drive or share cannot be
// reached now stays for a later start. Nothing but record files is read or
// removed, and never through a link; the files they name are only looked up.
std::vector<InterruptedErase> FindInterruptedErases(const std::wstring &dataFolder);

} // namespace vanix

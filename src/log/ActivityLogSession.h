#pragma once

// The activity log of one program from its start to its close, the same for
// the window and vanixc: the one file both write (<data folder>\Vanix.log,
// named here only), the lines of the start, and the erase of the file, which
// the "Clean log file" command and the close share. The close erases the file
// with the program's wipe engine, leaves it empty and lets it go; a portable
// copy then removes its data folder. Main thread only.
//
// The engine is the program's to set up, and the program hands the session
// the erase of one file: so the log room uses nothing of the erase rooms, and
// they may use the log without a circle.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "log/StartLines.h"
#include "log/U_Log.h"
#include "settings/MachinePolicy.h"

namespace vanix {

// The activity log file of the program at executablePath: Vanix.log in its
// data folder (made on the way).
std::wstring ActivityLogFileName(const std::wstring &executablePath);

// Erases one file as the program erases any (its passes, a random name, cut,
// deleted); true when the file is gone.
using LogFileEraser = std::function<bool(const std::wstring &file)>;

class ActivityLogSession {
public:
  inline static constexpr int kMaxLines = 10000;

  // fullLogging is the user's LogMode; the policies fix it and may turn the
  // file off. fileOurs is false while another program owns the file (a
  // running window, for vanixc). Without the file the lines stay in memory.
  ActivityLogSession(const std::wstring &executablePath, const Policies &policies, bool fullLogging,
                     LogFileEraser eraseFile, bool fileOurs = true);
  ActivityLogSession(const ActivityLogSession &) = delete;
  ActivityLogSession &operator=(const ActivityLogSession &) = delete;

  void Write(std::wstring_view message, LogLevel level);
  void Write(const std::vector<LogEntry> &entries);
  // The start's lines, in their order (see StartLines.h).
  void WriteStart(const StartFacts &facts);

  // Erases the file through the program's eraser; the lines stay, and the
  // next save writes the file anew. True when no old text is left: erased,
  // empty or never written.
  bool EraseFile();
  // The end of the program: the file erased, the lines emptied, and nothing
  // makes the file again; with removeDataFolder (a portable copy) the data
  // folder goes too, when nothing else is in it. Without the file neither the
  // file nor its folder is touched. True when the file's erase succeeded; the
  // close goes on either way.
  bool Close(bool removeDataFolder);

  TVexLog &Log() { return log_; }
  const TVexLog &Log() const { return log_; }
  // Empty without the file.
  const std::wstring &FileName() const { return log_.FileName(); }
  bool WritesFile() const { return !log_.FileName().empty(); }

private:
  std::wstring executablePath_;
  LogFileEraser eraseFile_;
  TVexLog log_;
};

// Appends the policies' lines and problems to a start's facts.
void AddPolicyLines(StartFacts &facts, const Policies &policies);

} // namespace vanix

#pragma once

// One update check run by a test: the updater with a log of its own, the
// fixture executable to identify, and the message loop until the check ends.
#include "update/U_Tallix_Lite.h"
#include "net/HttpClient.h" // the check's client, whose settings tests read
#include "log/LogFormat.h"
#include "log/U_Log.h"

#include "net/MessageLoop.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vanix::test {

// The fixture: a 64-bit "My Tool" of the maker "Acme & Co é", version 4.0.1.0
// (identified as "My Tool (64 bits)").
inline std::string ToolPath() { return VANIX_TALLIX_TOOL; }

struct LogLine {
  int level;
  std::string message;
  bool operator==(const LogLine &) const = default;
};

inline void PrintTo(const LogLine &line, std::ostream *out) {
  *out << line.level << " \"" << line.message << '"';
}

struct CheckRun {
  explicit CheckRun(std::uint16_t port)
      : log(folder.WidePath() + L"Vanix.log", true, 1000), updater(&log, "Vanix") {
    updater.SetBaseUrl("http://127.0.0.1:" + std::to_string(port));
  }

  // One check of the fixture, run to its completion.
  void Check() {
    calls = 0;
    updater.CheckForUpdate(ToolPath(), [this](TTallixLite &) { ++calls; });
    EXPECT_TRUE(PumpMessagesUntil([this] { return calls > 0; }));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(updater.CheckRunning());
  }

  // The log, oldest line first, as level and message.
  std::vector<LogLine> Lines() const {
    std::vector<LogLine> lines;
    for (auto it = log.Lines().rbegin(); it != log.Lines().rend(); ++it) {
      int level = -1;
      for (int candidate = 0; candidate <= 2; ++candidate) {
        if (it->rfind(LogLevelPrefix(candidate), 0) == 0)
          level = candidate;
      }
      lines.push_back({level, it->substr(it->rfind('\t') + 1)});
    }
    return lines;
  }

  TempFolder folder;
  TVexLog log;
  TTallixLite updater;
  int calls = 0;
};

} // namespace vanix::test

#pragma once

// vanix.exe itself, started from a test under Wine: where the build put it,
// a process of it with its main window and list, waiting for a state with a
// bound, and the fixture that runs a copy of it in a program folder of its
// own, with full logging and no update server.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

#include "app/ExplorerVerb.h"
#include "shell/CommandLineQuoting.h"
#include "shell/Handles.h"
#include "support/GuiDriver.h"
#include "support/FileFixtures.h"
#include "support/RemoteListView.h"
#include "support/TempFolder.h"

namespace vanix::test {

// A generous limit on every wait: turns a hang into a failure, measures nothing.
constexpr DWORD kLimitMs = 60000;

inline std::wstring BuiltProgram() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring here = path; // build/win64/tests/app/<test>.exe
  for (int level = 0; level < 3; ++level)
    here.erase(here.find_last_of(L'\\'));
  return here + L"\\src\\app\\vanix.exe";
}

inline bool WaitFor(const std::function<bool()> &done) {
  const DWORD start = ::GetTickCount();
  while (!done()) {
    if (::GetTickCount() - start > kLimitMs)
      return false;
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
      ::DispatchMessageW(&message);
    ::Sleep(20);
  }
  return true;
}

inline std::wstring CommandLineOf(const std::wstring &program, const std::vector<std::wstring> &arguments) {
  std::wstring commandLine = QuoteCommandLineArgument(program);
  for (const std::wstring &argument : arguments)
    commandLine += L" " + QuoteCommandLineArgument(argument);
  return commandLine;
}

// One started vanix.exe process.
class Instance {
public:
  // Started in `currentFolder` (the test's own when empty).
  Instance(const std::wstring &program, const std::vector<std::wstring> &arguments,
           const std::wstring &currentFolder = L"")
      : Instance(CommandLineOf(program, arguments), currentFolder) {}
  // Started with a command line as the shell builds it from a verb's command.
  Instance(std::wstring commandLine, const std::wstring &currentFolder) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                         currentFolder.empty() ? nullptr : currentFolder.c_str(), &startup, &info)) {
      process_.reset(info.hProcess);
      ::CloseHandle(info.hThread);
      id_ = info.dwProcessId;
    }
  }
  bool Started() const { return process_.valid(); }
  // The exit code once the process has ended by itself.
  std::optional<DWORD> WaitForExit() const {
    if (::WaitForSingleObject(process_.get(), kLimitMs) != WAIT_OBJECT_0)
      return std::nullopt;
    DWORD code = 0;
    ::GetExitCodeProcess(process_.get(), &code);
    return code;
  }
  bool Running() const { return ::WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT; }
  HWND Window() const { return TopLevelWindowOf(id_, L"TMainDlg", false); }
  HWND List() const { return ::FindWindowExW(Window(), nullptr, WC_LISTVIEWW, nullptr); }
  // The File column, read across the process boundary.
  std::vector<std::wstring> Files() const { return RemoteListColumn(List(), 0); }
  // Closes the window and waits for the end of the process.
  void Close() {
    if (HWND window = Window())
      ::PostMessageW(window, WM_CLOSE, 0, 0);
    if (!WaitForExit())
      ::TerminateProcess(process_.get(), 1);
  }

private:
  KernelHandle process_;
  DWORD id_ = 0;
};

inline std::string ReadText(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class VanixStart : public ::testing::Test {
protected:
  void SetUp() override {
    // A program folder with a blank, as under Program Files.
    ::CreateDirectoryA((folder_ / "Trelvik Vanix").c_str(), nullptr);
    program_ = folder_.WidePath() + L"Trelvik Vanix\\vanix.exe";
    ASSERT_TRUE(::CopyFileW(BuiltProgram().c_str(), program_.c_str(), FALSE)) << "build vanix first";
    // Full logging, so that the log file shows what was added.
    HKEY raw = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Trelvik\\Vanix", 0, nullptr, 0, KEY_SET_VALUE,
                                nullptr, &raw, nullptr),
              ERROR_SUCCESS);
    RegistryKeyHandle key(raw);
    ::RegSetValueExW(key.get(), L"LogMode", 0, REG_SZ, reinterpret_cast<const BYTE *>(L"1"), 4);
    // The start-up update check goes to a port where nothing listens.
    const wchar_t noServer[] = L"http://127.0.0.1:1";
    ::RegSetValueExW(key.get(), L"BaseUrl", 0, REG_SZ, reinterpret_cast<const BYTE *>(noServer),
                     sizeof noServer);
    UnregisterExplorerVerb();
  }
  void TearDown() override {
    for (auto &instance : instances_)
      if (instance->Running())
        instance->Close();
    UnregisterExplorerVerb();
  }
  Instance &Start(const std::vector<std::wstring> &arguments, const std::wstring &currentFolder = L"") {
    return Started(std::make_unique<Instance>(program_, arguments, currentFolder));
  }
  Instance &Started(std::unique_ptr<Instance> instance) {
    instances_.push_back(std::move(instance));
    EXPECT_TRUE(instances_.back()->Started());
    return *instances_.back();
  }
  // Starts and waits until the window exists and the set-up has listed what
  // it will list (the log header ends with the OpenSSL line or the argument).
  Instance &StartAndWait(const std::vector<std::wstring> &arguments,
                         const std::wstring &currentFolder = L"") {
    Instance &instance = Start(arguments, currentFolder);
    // The set-up runs in one go on the window's thread: once its log header
    // is there, a message the window answers comes after the whole set-up.
    EXPECT_TRUE(
        WaitFor([&] { return LogText().find("Portable : ") != std::string::npos || !instance.Running(); }));
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutW(instance.Window(), WM_NULL, 0, 0, SMTO_BLOCK, kLimitMs, &answer);
    return instance;
  }
  std::string LogText() const {
    char appData[MAX_PATH] = {};
    ::GetEnvironmentVariableA("APPDATA", appData, MAX_PATH);
    return ReadText(std::string(appData) + "\\Trelvik\\Vanix\\Vanix.log");
  }
  std::wstring MakeFile(const std::string &name) {
    WriteFileText(folder_ / name, "data");
    return folder_.WidePath() + std::wstring(name.begin(), name.end());
  }

  TempFolder folder_;
  std::wstring program_;
  std::vector<std::unique_ptr<Instance>> instances_;
};

} // namespace vanix::test

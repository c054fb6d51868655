#include "identify/TallixProgramOutput.h"

#include "shell/CommandLineQuoting.h"
#include "shell/Handles.h"
#include "shell/U_UnicodeUtils.h"

#include <windows.h>

#include <utility>
#include <vector>

namespace vanix {

namespace {

// Moves what the pipe holds now into out (up to the cap; the rest is read and
// dropped so that the program never blocks on a full pipe). False once every
// writer has closed the pipe and nothing is left in it.
bool Drain(HANDLE pipe, std::string &out, std::size_t cap) {
  for (;;) {
    DWORD available = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr))
      return false; // broken: all written has been read
    if (available == 0)
      return true;
    char buffer[4096];
    DWORD got = 0;
    if (!ReadFile(pipe, buffer, sizeof buffer < available ? sizeof buffer : available, &got, nullptr))
      return false;
    if (out.size() < cap)
      out.append(buffer, got < cap - out.size() ? got : cap - out.size());
  }
}

// The attribute list that lets a child inherit only the handles named here,
// not whatever else of this process happens to be inheritable.
class InheritOnly {
public:
  explicit InheritOnly(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    buffer_.resize(size);
    auto *list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buffer_.data());
    if (!size || !InitializeProcThreadAttributeList(list, 1, 0, &size))
      return;
    list_ = list;
    if (!UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                   handles_.size() * sizeof(HANDLE), nullptr, nullptr)) {
      DeleteProcThreadAttributeList(list_);
      list_ = nullptr;
    }
  }
  ~InheritOnly() {
    if (list_)
      DeleteProcThreadAttributeList(list_);
  }
  InheritOnly(const InheritOnly &) = delete;
  InheritOnly &operator=(const InheritOnly &) = delete;
  LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

private:
  std::vector<HANDLE> handles_;
  std::vector<unsigned char> buffer_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

} // namespace

std::string RunProgramForOutput(const std::string &exe, const std::vector<std::string> &args,
                                const ProgramOutputLimits &limits) {
  const std::wstring program = AnsiToWide(exe);
  std::wstring commandLine = L"\"" + program + L"\"";
  for (const std::string &arg : args)
    commandLine += L" " + QuoteCommandLineArgument(AnsiToWide(arg));

  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readRaw = nullptr, writeRaw = nullptr;
  if (!CreatePipe(&readRaw, &writeRaw, &inherit, 0))
    return {};
  KernelHandle readEnd(readRaw), writeEnd(writeRaw);
  SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);
  FileHandle input(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, nullptr));

  std::vector<HANDLE> passed{writeEnd.get()};
  if (input.valid())
    passed.push_back(input.get());
  const InheritOnly inheritOnly(passed);

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  startup.StartupInfo.wShowWindow = SW_HIDE;
  startup.StartupInfo.hStdInput = input.valid() ? input.get() : nullptr;
  startup.StartupInfo.hStdOutput = writeEnd.get();
  startup.StartupInfo.hStdError = writeEnd.get();
  startup.lpAttributeList = inheritOnly.get();
  const DWORD flags = CREATE_NO_WINDOW | (inheritOnly.get() ? EXTENDED_STARTUPINFO_PRESENT : 0);
  if (!inheritOnly.get())
    startup.StartupInfo.cb = sizeof startup.StartupInfo;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                      &startup.StartupInfo, &info))
    return {};
  KernelHandle process(info.hProcess), thread(info.hThread);
  writeEnd.reset(); // the pipe ends when the program (and its children) close it

  std::string out;
  const ULONGLONG deadline = GetTickCount64() + limits.timeoutMs;
  for (;;) {
    Drain(readEnd.get(), out, limits.maxBytes);
    if (WaitForSingleObject(process.get(), 20) == WAIT_OBJECT_0) {
      // An ended program's last output may not be readable yet: read on
      // until every writer has closed the pipe (a child it left running
      // may hold it), within the time limit.
      while (Drain(readEnd.get(), out, limits.maxBytes) && GetTickCount64() < deadline)
        Sleep(10);
      break;
    }
    if (GetTickCount64() >= deadline) {
      TerminateProcess(process.get(), 1);
      WaitForSingleObject(process.get(), 1000);
      Drain(readEnd.get(), out, limits.maxBytes);
      break;
    }
  }
  return out;
}

} // namespace vanix

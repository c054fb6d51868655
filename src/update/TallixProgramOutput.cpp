/*
 * Runs a program without a window and returns what it writes to standard output and standard
 * error, mixed in one pipe. The arguments are quoted into one command line, the child inherits the
 * pipe's write end, and a loop empties the pipe until the child exits or the time limit ends it. A
 * failed start gives an empty string, just like a program that prints nothing.
 */
#include "update/TallixProgramOutput.h"

#include "shell/Handles.h"
#include "shell/U_UnicodeUtils.h"

#include <windows.h>

namespace vanix {

namespace {

// One argument in the quoting that the C runtime's argument parser undoes.
std::wstring QuoteArgument(const std::wstring &arg) {
  // An empty argument needs its quotes too, or it would vanish from the command line.
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos)
    return arg;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are special to the parser only before a quote, so they are doubled there, plus
    // one for the quote itself: a\"b is written with three backslashes. Elsewhere they stay as
    // they are.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  // Doubled again because the closing quote follows them.
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

// Moves what the pipe holds now into out (up to the cap; the rest is read and
// dropped so that the program never blocks on a full pipe).
void Drain(HANDLE pipe, std::string &out, std::size_t cap) {
  DWORD available = 0;
  while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
    char buffer[4096];
    DWORD got = 0;
    // Asks for no more than the pipe holds now, so the read does not wait for further output.
    if (!ReadFile(pipe, buffer, sizeof buffer < available ? sizeof buffer : available, &got, nullptr) ||
        got == 0)
      return;
    if (out.size() < cap)
      out.append(buffer, got < cap - out.size() ? got : cap - out.size());
  }
}

} // namespace

std::string RunProgramForOutput(const std::string &exe, const std::vector<std::string> &args,
                                const ProgramOutputLimits &limits) {
  const std::wstring program = AnsiToWide(exe);
  std::wstring commandLine = L"\"" + program + L"\"";
  for (const std::string &arg : args)
    commandLine += L" " + QuoteArgument(AnsiToWide(arg));

  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readRaw = nullptr, writeRaw = nullptr;
  if (!CreatePipe(&readRaw, &writeRaw, &inherit, 0))
    return {};
  KernelHandle readEnd(readRaw), writeEnd(writeRaw);
  // Only the write end may reach the child; with a read end of its own, the child would keep the
  // pipe open against itself.
  SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);
  FileHandle input(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, nullptr));

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  startup.hStdInput = input.valid() ? input.get() : nullptr;
  startup.hStdOutput = writeEnd.get();
  startup.hStdError = writeEnd.get();
  PROCESS_INFORMATION info{};
  // CreateProcessW may write into the command line, so it gets the string's own buffer.
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup, &info))
    return {};
  KernelHandle process(info.hProcess), thread(info.hThread);
  writeEnd.reset(); // the pipe ends when the program (and its children) close it

  std::string out;
  const ULONGLONG deadline = GetTickCount64() + limits.timeoutMs;
  for (;;) {
    Drain(readEnd.get(), out, limits.maxBytes);
    const DWORD wait = WaitForSingleObject(process.get(), 20);
    if (wait == WAIT_OBJECT_0) {
      // Collects what was written between the last drain and the exit.
      Drain(readEnd.get(), out, limits.maxBytes);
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

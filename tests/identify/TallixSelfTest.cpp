// The program identifies itself as the update check will send it, and the
// vanix-id tool prints the same.
#include "identify/SystemTallixHost.h"

#include "FixtureFiles.h"
#include "TallixPrograms.h"
#include "version.h"

#include "shell/CommandLineQuoting.h"
#include "shell/Handles.h"
#include "shell/U_UnicodeUtils.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace vanix {
namespace {

const char *const kExpectedName = sizeof(void *) == 8 ? "Vanix (64 bits)" : "Vanix";

TEST(TallixSelfTest, VanixIdentifiesItself) {
  const TDisplayedFileInfo info = GetDisplayedFileInfo(VANIX_EXE_PATH);
  EXPECT_EQ(info.ProductName, kExpectedName);
  EXPECT_EQ(info.Company, "Trelvik");
  EXPECT_EQ(GetProductVersionText(VANIX_EXE_PATH, "", "", false), VANIX_VERSION_TEXT);
}

// Runs a program and returns what it wrote on its standard output.
std::string RunAndCapture(const std::wstring &commandLine) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0))
    return {};
  FileHandle reader(readEnd), writer(writeEnd);
  ::SetHandleInformation(reader.get(), HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writer.get();
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  std::wstring mutableLine = commandLine;
  if (!::CreateProcessW(nullptr, mutableLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &process))
    return {};
  KernelHandle processHandle(process.hProcess), threadHandle(process.hThread);
  writer.reset(); // so that the read ends when the child is done
  std::string output;
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(reader.get(), buffer, sizeof buffer, &got, nullptr) && got > 0)
    output.append(buffer, got);
  // Its output has ended; the bound only keeps a broken tool from hanging the run.
  EXPECT_EQ(::WaitForSingleObject(processHandle.get(), 60000), WAIT_OBJECT_0);
  return output;
}

std::wstring Quoted(const std::string &text) { return QuoteCommandLineArgument(AnsiToWide(text)); }

TEST(TallixSelfTest, VanixIdPrintsOneLinePerPath) {
  const std::string fixture = test::FixturePath("toolbetareg");
  const std::string missing = "C:\\nowhere\\missing.exe";
  const std::string output = RunAndCapture(Quoted(VANIX_ID_PATH) + L" " + Quoted(VANIX_EXE_PATH) + L" " +
                                           Quoted(fixture) + L" " + Quoted(missing));
  const std::string expected = std::string(VANIX_EXE_PATH) + "\t" + kExpectedName + "\tTrelvik\t" +
                               VANIX_VERSION_TEXT + "\r\n" + fixture + "\tTool (beta)\t\t1.0.0.0\r\n" +
                               missing + "\tmissing\t\t\r\n";
  EXPECT_EQ(output, expected);
}

} // namespace
} // namespace vanix

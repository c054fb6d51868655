// The product rules against the real platform: a product's executable run for
// its output, with the runner's limits.
#include "RuleTestHost.h"

#include "shell/Handles.h"
#include "support/TempFolder.h"
#include "identify/TallixProgramOutput.h"
#include "identify/TallixRuleEngine.h"
#include "identify/TallixRules.h"
#include "identify/U_TallixFct.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

namespace vanix {
namespace {

// The fixture programs, built beside this test.
std::string Fixture(const std::string &name) {
  // A null module handle names the running test executable, so the fixtures are found whatever the
  // current directory is. The fixture name is appended directly, which relies on the folder text
  // keeping its trailing backslash.
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  return FolderUpToBackslash(self) + name + ".exe";
}

// Copies a fixture program to folder\node.exe (the name the rule asks for).
std::string PlaceAsNode(const test::TempFolder &temp, const std::string &fixture, const std::string &sub) {
  const std::string folder = temp / sub;
  // Creates one level only, so sub must be a plain folder name. The result is not checked here; if
  // the folder is absent, the copy below fails and reports it.
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string node = folder + "\\node.exe";
  EXPECT_TRUE(CopyFileA(Fixture(fixture).c_str(), node.c_str(), FALSE)) << Fixture(fixture);
  return node;
}

// Real files and the real program runner; the registry stays in memory.
class RunningHost : public test::RuleTestHost {
public:
  std::string ProgramOutput(const std::string &exe, const std::vector<std::string> &args) override {
    // Recorded before the run, so host.runs counts attempts, including those that give no output.
    runs.push_back(exe);
    return RunProgramForOutput(exe, args);
  }
};

std::string NodeName(RunningHost &host, const std::string &path) {
  FileVersionInfoRec rec;
  rec.ProductVersion = "20.11.0";
  const std::string folder = FolderUpToBackslash(path), base = "node";
  std::string name = "Node.js";
  // The context refers to name, so the rule's change arrives in the local that is returned; the
  // locals must outlive the call.
  NameRuleContext ctx{host, path, folder, base, rec, 1, 1, name};
  NameRuleBlock1(ctx);
  return name;
}

TEST(ProgramOutput, CapturesOutputAndErrorOfAQuotedPath) {
  test::TempFolder temp;
  const std::string node = PlaceAsNode(temp, "rule_fixture_node_lts", "with space");
  EXPECT_EQ(RunProgramForOutput(node, {"-pe", "process.release.lts"}), "Iron\r\n(stderr)\r\n");
  // The space and the embedded quote must survive command-line quoting as one argument; the
  // fixture answers "quoted" only as its own check of that.
  EXPECT_EQ(RunProgramForOutput(node, {"a b\"c"}), "quoted");
  EXPECT_EQ(RunProgramForOutput(temp / "missing.exe", {}), "");
}

TEST(ProgramOutput, EndsAProgramAtTheTimeLimitAndCapsItsOutput) {
  test::TempFolder temp;
  const std::string node = PlaceAsNode(temp, "rule_fixture_node_lts", "x");
  const ULONGLONG start = GetTickCount64();
  // The first limit is the time in milliseconds, the second the output size in bytes. Text written
  // before the time limit is kept.
  EXPECT_EQ(RunProgramForOutput(node, {"hang"}, {500, 1024}), "started");
  EXPECT_LT(GetTickCount64() - start, 60000u); // not the program's ten minutes
  EXPECT_EQ(RunProgramForOutput(node, {"flood"}, {5000, 1000}).size(), 1000u);
}

TEST(ProgramOutput, PassesTheProgramNoOtherInheritableHandle) {
  test::TempFolder temp;
  const std::string node = PlaceAsNode(temp, "rule_fixture_node_lts", "x");
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  KernelHandle event(CreateEventW(&inheritable, TRUE, FALSE, nullptr));
  ASSERT_TRUE(event.valid());
  char value[32];
  // The handle's value travels as hexadecimal text, so the child can test that same number in its
  // own handle table.
  std::snprintf(value, sizeof value, "%llx",
                static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(event.get())));
  EXPECT_EQ(RunProgramForOutput(node, {"probe", value}), "closed");
}

TEST(NodeRule, RunsNodeForItsReleaseLine) {
  test::TempFolder temp;
  RunningHost host;
  EXPECT_EQ(NodeName(host, PlaceAsNode(temp, "rule_fixture_node_current", "current")), "Node.js (Current)");
  EXPECT_EQ(NodeName(host, PlaceAsNode(temp, "rule_fixture_node_lts", "lts")), "Node.js (LTS)");
  // Two identifications, two runs: the rule starts node once for each.
  EXPECT_EQ(host.runs.size(), 2u);
}

} // namespace
} // namespace vanix

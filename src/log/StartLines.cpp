#include "log/StartLines.h"

#include "probes/ProbeRules.h"

namespace vanix {
namespace {

std::wstring YesNo(bool flag) {
  const std::string text = YesNoText(flag); // ASCII
  return {text.begin(), text.end()};
}

} // namespace

std::vector<LogEntry> StartLines(const StartFacts &facts) {
  std::vector<LogEntry> lines;
  const auto info = [&](std::wstring text) { lines.push_back({std::move(text), LogLevel::Info}); };
  const auto error = [&](std::wstring text) { lines.push_back({std::move(text), LogLevel::Error}); };
  info(L"Starting");
  info(facts.executable);
  if (facts.caption)
    info(*facts.caption);
  info(L"Windows : " + facts.windowsVersion);
  if (facts.windows64Unknown)
    error(L"64Bits : not known : " + *facts.windows64Unknown);
  if (facts.windows64)
    info(L"64Bits : " + YesNo(*facts.windows64));
  if (facts.administrator)
    info(L"Administrator : " + YesNo(*facts.administrator));
  info(L"Portable : " + YesNo(facts.portable));
  if (facts.firstArgument)
    info(*facts.firstArgument);
  if (facts.openSsl)
    info(L"OpenSSL : " + *facts.openSsl);
  for (const std::wstring &problem : facts.earlyProblems)
    error(problem);
  for (const std::wstring &line : facts.policyLines)
    info(line);
  for (const std::wstring &problem : facts.policyProblems)
    error(problem);
  return lines;
}

} // namespace vanix

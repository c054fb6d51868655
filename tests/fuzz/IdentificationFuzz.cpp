// libFuzzer entry for the whole identification of one file: the input is the
// executable's bytes, served by a host that knows that one file and nothing
// else (no registry, no neighbours).
#include "identify/U_TallixFct.h"

#include <cstddef>
#include <cstdint>

namespace {

// Holds a view, not a copy: the bytes belong to the fuzzer's input buffer, so an object of this
// class must not outlive the call that received them.
class SpanBytes : public vanix::FileBytes {
public:
  explicit SpanBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::span<const std::uint8_t> Bytes() const override { return bytes_; }

private:
  std::span<const std::uint8_t> bytes_;
};

class OneFileHost : public vanix::TallixHost {
public:
  static constexpr const char *kPath = "C:\\Tools\\tool.exe";
  explicit OneFileHost(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool IsWindows64() override { return true; }
  // With this false, a path under system32 is not rewritten to sysnative.
  bool RunsUnderWow64() override { return false; }
  std::string SystemFolder() override { return "C:\\Windows\\system32"; }
  bool FileExists(const std::string &path) override { return path == kPath; }
  // For an empty input the file exists and opens, as zero bytes, yet has no content.
  bool FileHasContent(const std::string &path) override { return path == kPath && !bytes_.empty(); }
  std::unique_ptr<vanix::FileBytes> OpenFile(const std::string &path) override {
    return path == kPath ? std::make_unique<SpanBytes>(bytes_) : nullptr;
  }
  // The text is fixed whatever the input holds, so it can disagree with a version resource in the
  // bytes.
  std::string FileVersionText(const std::string &path) override {
    return path == kPath ? "1.0.0.0" : "File not found";
  }
  std::vector<std::string> ListSubfolders(const std::string &) override { return {}; }
  std::unique_ptr<vanix::RegistryKeyReader> OpenRegistryKey(vanix::RegistryHive,
                                                            const std::string &) override {
    return nullptr;
  }

private:
  std::span<const std::uint8_t> bytes_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  // A new host for each input keeps runs independent, so a failing input can be replayed alone.
  OneFileHost host({data, size});
  const vanix::TDisplayedFileInfo info = vanix::GetDisplayedFileInfo(host, OneFileHost::kPath);
  // The name and company found above are passed on, so text taken from the input reaches the
  // version rules too; false asks for the version that is not raw.
  vanix::GetProductVersionText(host, OneFileHost::kPath, info.ProductName, info.Company, false);
  return 0;
}

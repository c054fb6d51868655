// Runs a fuzz program's saved inputs once each, without fuzzing, so that the
// ordinary test suite (g++ with the sanitizers, no clang) replays every seed
// and every minimized fault. Arguments: files or folders of inputs. A folder
// that is missing or holds no input fails: a replay of nothing proves nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {

std::vector<std::filesystem::path> InputsOf(const std::filesystem::path &argument) {
  std::vector<std::filesystem::path> inputs;
  if (std::filesystem::is_directory(argument)) {
    for (const auto &entry : std::filesystem::directory_iterator(argument))
      if (entry.is_regular_file())
        inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
  } else if (std::filesystem::is_regular_file(argument)) {
    inputs.push_back(argument);
  }
  return inputs;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE-OR-FOLDER...\n", argv[0]);
    return 2;
  }
  std::size_t replayed = 0;
  for (int index = 1; index < argc; ++index) {
    const std::vector<std::filesystem::path> inputs = InputsOf(argv[index]);
    if (inputs.empty()) {
      std::fprintf(stderr, "no input in %s\n", argv[index]);
      return 1;
    }
    for (const std::filesystem::path &path : inputs) {
      std::ifstream file(path, std::ios::binary);
      std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
      if (!file.eof() && file.fail()) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
      }
      // An exact-size heap copy, so that the sanitizers see a read past its end.
      std::vector<std::uint8_t> exact(bytes.begin(), bytes.end());
      exact.shrink_to_fit();
      std::fprintf(stderr, "%s (%zu bytes)\n", path.c_str(), exact.size());
      static std::uint8_t none; // libFuzzer too hands an empty input a valid pointer
      LLVMFuzzerTestOneInput(exact.empty() ? &none : exact.data(), exact.size());
      ++replayed;
    }
  }
  std::printf("%zu inputs replayed\n", replayed);
  return 0;
}

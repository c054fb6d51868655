// Baseline for the erase benchmark: the same bytes written three times over
// each file named on standard input, each pass followed by fsync (what
// `dd conv=notrunc,fsync` does), then the file is removed. Prints seconds.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

int main() {
  const std::size_t chunk = 1 << 20;
  std::string path;
  const auto start = std::chrono::steady_clock::now();
  int failures = 0;
  while (std::getline(std::cin, path)) {
    if (path.empty())
      continue;
    const int fd = ::open(path.c_str(), O_WRONLY);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
      ++failures;
      continue;
    }
    for (unsigned char value : {0xAA, 0x55, 0x3C}) {
      const std::vector<unsigned char> pattern(chunk, value);
      ::lseek(fd, 0, SEEK_SET);
      for (off_t done = 0; done < info.st_size;) {
        const auto size = static_cast<std::size_t>(std::min<off_t>(info.st_size - done, chunk));
        const ssize_t written = ::write(fd, pattern.data(), size);
        if (written <= 0) {
          ++failures;
          break;
        }
        done += written;
      }
      ::fsync(fd);
    }
    ::ftruncate(fd, 0);
    ::close(fd);
    ::unlink(path.c_str());
  }
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  std::printf("%.3f\n", spent.count());
  return failures == 0 ? 0 : 1;
}

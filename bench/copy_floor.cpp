// SPDX-License-Identifier: MIT
// The floor for the whole-program benchmark: copies a catalog as skymarks
// does (lines ended by CR or CR LF, each written as its first 100 characters
// and CR LF) with no dialog and no field rules: each line in one system call,
// as the dialog's run writes, or with --buffered through a 1 MiB buffer, as
// the options' run writes.
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  const bool buffered = argc == 4 && std::strcmp(argv[1], "--buffered") == 0;
  if (argc != 3 && !buffered) {
    std::fprintf(stderr, "usage: copy_floor [--buffered] SOURCE OUTPUT\n");
    return 2;
  }
  const int in = ::open(argv[argc - 2], O_RDONLY);
  const int out = ::open(argv[argc - 1], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (in < 0 || out < 0) return 1;
  std::vector<char> block(65536);
  std::string line;
  bool afterCr = false;
  static const char lineEnd[2] = {'\r', '\n'};
  constexpr size_t bufferSize = size_t{1} << 20;
  std::string gathered;
  gathered.reserve(bufferSize + 128);
  auto flush = [&] {
    for (size_t done = 0; done < gathered.size();) {
      const ssize_t written = ::write(out, gathered.data() + done, gathered.size() - done);
      if (written <= 0) std::exit(1);
      done += static_cast<size_t>(written);
    }
    gathered.clear();
  };
  auto writeLine = [&] {
    if (buffered) {
      gathered.append(line.data(), line.size() < 100 ? line.size() : 100);
      gathered.append(lineEnd, 2);
      line.clear();
      if (gathered.size() >= bufferSize) flush();
      return;
    }
    iovec parts[2] = {{line.data(), line.size() < 100 ? line.size() : 100}, {const_cast<char*>(lineEnd), 2}};
    if (::writev(out, parts, 2) < 0) std::exit(1);
    line.clear();
  };
  for (;;) {
    const ssize_t got = ::read(in, block.data(), block.size());
    if (got <= 0) break;
    const char* p = block.data();
    const char* end = p + got;
    if (afterCr && p < end && *p == '\n') ++p;
    afterCr = false;
    while (p < end) {
      const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(end - p)));
      if (!cr) {
        line.append(p, end);
        break;
      }
      line.append(p, cr);
      writeLine();
      p = cr + 1;
      if (p == end) afterCr = true;
      else if (*p == '\n') ++p;
    }
  }
  if (!line.empty()) writeLine();
  flush();
  return ::close(out) == 0 ? 0 : 1;
}

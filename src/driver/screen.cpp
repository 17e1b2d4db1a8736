#include "driver/screen.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "driver/console.h"
#include "text/failure.h"

namespace skymarks {

namespace {

void writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      throw Failure(failure::screenIo);
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
}

}  // namespace

Screen makeScreen(int fd) {
  Screen screen;
  screen.fd = fd;
  screen.isTerminal = ::isatty(fd) == 1;
  return screen;
}

bool itemNeedsNewLine(int column, int length) {
  return column + length - 1 > consoleWidth && length <= consoleWidth;
}

void writeScreen(Screen& screen, TextView bytes) {
  writeAll(screen.fd, bytes.data(), bytes.size());
  for (const char c : bytes) {
    if (c == '\n') {
      screen.column = 1;
    } else if (screen.column > consoleWidth) {
      screen.column = 2;
    } else {
      ++screen.column;
    }
  }
}

void printItem(Screen& screen, TextView item) {
  if (itemNeedsNewLine(screen.column, textLength(item))) endScreenLine(screen);
  writeScreen(screen, item);
}

void endScreenLine(Screen& screen) { writeScreen(screen, "\n"); }

void soundWarning(Screen& screen) {
  const auto started = std::chrono::steady_clock::now();
  // On a Linux virtual console the bell's pitch and length can be set first.
  if (screen.isTerminal) {
    const char* term = std::getenv("TERM");
    if (term && std::strcmp(term, "linux") == 0) writeAll(screen.fd, "\x1b[10;800]\x1b[11;250]", 18);
    writeAll(screen.fd, "\a", 1);
  }
  std::this_thread::sleep_until(started + 8 * clockTick);
}

void startTone(Screen& screen, int /*frequency*/, int ticks) {
  if (screen.isTerminal) writeAll(screen.fd, "\a", 1);
  screen.toneSounding = true;
  screen.toneEnds = std::chrono::steady_clock::now() + ticks * clockTick;
}

void waitForToneEnd(Screen& screen) {
  if (!screen.toneSounding) return;
  std::this_thread::sleep_until(screen.toneEnds);
  screen.toneSounding = false;
}

}  // namespace skymarks

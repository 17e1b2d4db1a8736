#include "driver/screen.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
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
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // An output left non-blocking by whoever started us: wait until it
        // takes more, as a blocking one would.
        pollfd ready{fd, POLLOUT, 0};
        if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
      }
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

char shownAs(unsigned char byte) { return byte >= 32 && byte < 127 ? static_cast<char>(byte) : '?'; }

void writeScreen(Screen& screen, TextView bytes) {
  if (screen.isTerminal) {
    // A control byte or a byte above 126 typed into an answer could move the
    // cursor, switch the character set or start a sequence: shown as '?'.
    Text shown(bytes);
    for (char& c : shown) {
      if (c != '\n') c = shownAs(static_cast<unsigned char>(c));
    }
    writeAll(screen.fd, shown.data(), shown.size());
  } else {
    writeAll(screen.fd, bytes.data(), bytes.size());
  }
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

void moveScreenCursor(Screen& screen, TextView bytes, int column) {
  writeAll(screen.fd, bytes.data(), bytes.size());
  screen.column = column;
}

void printItem(Screen& screen, TextView item) {
  if (itemNeedsNewLine(screen.column, textLength(item))) endScreenLine(screen);
  writeScreen(screen, item);
}

void endScreenLine(Screen& screen) { writeScreen(screen, "\n"); }

namespace {

// A Linux virtual console lets the bell's pitch and length be set; they are
// set for one bell and put back to the console's defaults right after it.
bool bellIsTunable() {
  const char* term = std::getenv("TERM");
  return term != nullptr && std::strcmp(term, "linux") == 0;
}

void ringBell(Screen& screen, int frequency, int milliseconds) {
  if (!screen.isTerminal) return;
  if (bellIsTunable()) {
    const std::string tuned = "\x1b[10;" + std::to_string(frequency) + "]\x1b[11;" + std::to_string(milliseconds) +
                              "]\a\x1b[10]\x1b[11]";
    writeAll(screen.fd, tuned.data(), tuned.size());
  } else {
    writeAll(screen.fd, "\a", 1);
  }
}

}  // namespace

void soundWarning(Screen& screen) {
  const auto started = std::chrono::steady_clock::now();
  ringBell(screen, 800, 250);
  std::this_thread::sleep_until(started + 8 * clockTick);
}

void startTone(Screen& screen, int frequency, int ticks) {
  const auto started = std::chrono::steady_clock::now();
  const auto length = ticks * clockTick;
  ringBell(screen, frequency, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(length).count()));
  // Only a tone that sounds is waited for: without a terminal there is none.
  screen.toneSounding = screen.isTerminal;
  screen.toneEnds = started + length;
}

void waitForToneEnd(Screen& screen) {
  if (!screen.toneSounding) return;
  std::this_thread::sleep_until(screen.toneEnds);
  screen.toneSounding = false;
}

}  // namespace skymarks

#include "driver/terminal_console.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "driver/answer_item.h"
#include "driver/break_request.h"
#include "text/failure.h"

namespace skymarks {

namespace {

// How long the rest of an escape sequence may take to arrive: an Esc with
// nothing after it within this time is the Esc key itself.
constexpr int escapeWaitMilliseconds = 50;

constexpr unsigned char ctrlC = 3;
constexpr unsigned char ctrlH = 8;
constexpr unsigned char lineFeed = 10;
constexpr unsigned char carriageReturn = 13;
constexpr unsigned char escape = 27;
constexpr unsigned char del = 127;

// The terminal as it was found, put back when this goes out of scope, whatever
// the way out (Enter, a failure, a break). While the settings are changed the
// ending signals know them too (break_request.h). SIGINT is held back outside
// the key waits, so one that comes just before a wait is not missed.
class TerminalSettingsKept {
 public:
  // For the line editor (`keysRaw`) the settings must be changed, or the
  // keyboard fails; otherwise they are changed when they can be.
  TerminalSettingsKept(int fd, bool keysRaw) : fd_(fd) {
    if (::tcgetattr(fd, &found_) != 0) {
      if (keysRaw) throw Failure(failure::keyboardIo);
      active_ = false;
      return;
    }
    termios changed = found_;
    changed.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
    if (keysRaw) {
      // Ctrl+C, Ctrl+Z, Ctrl+\, Ctrl+S/Q and Ctrl+V arrive as bytes; CR stays CR.
      changed.c_lflag &= ~static_cast<tcflag_t>(ISIG | IEXTEN);
      changed.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | INPCK);
    }
    changed.c_cc[VMIN] = 1;
    changed.c_cc[VTIME] = 0;

    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    sigprocmask(SIG_BLOCK, &interrupt, &signalsFound_);

    keepTerminalSettings(fd, found_, changed);
    if (::tcsetattr(fd, TCSANOW, &changed) != 0) {
      restore();
      if (keysRaw) throw Failure(failure::keyboardIo);
    }
  }
  ~TerminalSettingsKept() { restore(); }
  TerminalSettingsKept(const TerminalSettingsKept&) = delete;
  TerminalSettingsKept& operator=(const TerminalSettingsKept&) = delete;

  /// The signal mask found, under which the key waits run.
  const sigset_t& signalsFound() const { return signalsFound_; }

 private:
  void restore() {
    if (!active_) return;
    active_ = false;
    while (::tcsetattr(fd_, TCSANOW, &found_) != 0 && errno == EINTR) {
    }
    forgetTerminalSettings();
    sigprocmask(SIG_SETMASK, &signalsFound_, nullptr);
  }

  int fd_;
  bool active_ = true;
  termios found_{};
  sigset_t signalsFound_{};
};

// Waits for one byte from the keyboard, at most `milliseconds` (-1: as long as
// it takes); nothing when the time is over. A break is acted on before and
// during the wait. The end of the keyboard's input is a failure.
std::optional<unsigned char> readKeyByte(int fd, const TerminalSettingsKept& kept, int milliseconds) {
  for (;;) {
    actOnBreak();
    pollfd wanted{fd, POLLIN, 0};
    timespec limit{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    const int ready = ::ppoll(&wanted, 1, milliseconds < 0 ? nullptr : &limit, &kept.signalsFound());
    if (ready < 0) {
      if (errno == EINTR) continue;
      throw Failure(failure::keyboardIo);
    }
    if (ready == 0) return std::nullopt;
    unsigned char byte;
    const ssize_t got = ::read(fd, &byte, 1);
    if (got == 1) return byte;
    // A terminal that has gone away (hung up, or the other side of a pseudo
    // terminal closed) gives the end of input or EIO.
    if (got == 0 || errno == EIO) throw Failure(failure::keyboardEnded);
    if (errno != EINTR && errno != EAGAIN) throw Failure(failure::keyboardIo);
  }
}

// What one key, or one escape sequence, asks of the line editor.
enum class KeyAction { store, eraseLast, eraseAll, end, interrupt, ignore };

struct Key {
  KeyAction action = KeyAction::ignore;
  unsigned char byte = 0;  // the character to store
};

// Reads the rest of a sequence that began with Esc and [ (CSI): parameter and
// intermediate bytes up to a final byte. True when it was the Left arrow.
bool readControlSequence(int fd, const TerminalSettingsKept& kept) {
  bool first = true;
  for (;;) {
    const auto byte = readKeyByte(fd, kept, escapeWaitMilliseconds);
    if (!byte) return false;  // cut short: what came is dropped
    if (first && *byte == '[') {
      readKeyByte(fd, kept, escapeWaitMilliseconds);  // a Linux console function key: Esc [ [ A to E
      return false;
    }
    if (*byte >= 0x40 && *byte <= 0x7e) return first && *byte == 'D';
    if (*byte < 0x20 || *byte > 0x3f) return false;  // not a sequence after all
    first = false;
  }
}

// Reads one key: a byte, or a whole escape sequence. `held` is a byte read
// ahead that starts the next key, or -1.
Key readKey(int fd, const TerminalSettingsKept& kept, int& held) {
  const unsigned char byte = held >= 0 ? static_cast<unsigned char>(held) : *readKeyByte(fd, kept, -1);
  held = -1;
  switch (byte) {
    case carriageReturn:
    case lineFeed:
      return {KeyAction::end};
    case del:
    case ctrlH:
      return {KeyAction::eraseLast};
    case ctrlC:
      return {KeyAction::interrupt};
    case 0:
      return {KeyAction::ignore};  // Ctrl+@ gives no character
    case escape:
      break;
    default:
      return {KeyAction::store, byte};
  }
  const auto next = readKeyByte(fd, kept, escapeWaitMilliseconds);
  if (!next) return {KeyAction::eraseAll};  // the Esc key alone
  switch (*next) {
    case '[':
      return {readControlSequence(fd, kept) ? KeyAction::eraseLast : KeyAction::ignore};
    case 'O': {  // SS3: one more byte; Esc O D is the Left arrow in application mode
      const auto last = readKeyByte(fd, kept, escapeWaitMilliseconds);
      return {last && *last == 'D' ? KeyAction::eraseLast : KeyAction::ignore};
    }
    case escape:
      held = escape;  // the Esc key, then another key starting with Esc
      return {KeyAction::eraseAll};
    default:
      return {KeyAction::ignore};  // Alt with a key
  }
}

// The line being typed, and the column where each character's echo stands.
struct TypedLine {
  Text bytes;
  std::vector<int> columns;
};

// Moves to `column` of the line the cursor is on (the cursor may be waiting
// to wrap in column 80).
Text toColumn(int column) {
  Text move = "\r";
  if (column > 1) move += "\x1b[" + std::to_string(column - 1) + "C";
  return move;
}

// What erases the echo in `column` when the cursor stands right after it: in
// the next column of the same line, or, for an echo in column 80, still in
// column 80 waiting to wrap (cursor column 81) or in column 1 of the line
// below. The cursor then stands in `column`.
Text eraseEcho(int column, int cursorColumn) {
  if (column < consoleWidth) return "\b \b";
  // Writing the blank into column 80 leaves the cursor waiting to wrap, so it
  // is put back into the column explicitly.
  Text erase = cursorColumn == 1 ? "\x1b[A" : "";
  return erase + toColumn(consoleWidth) + " " + toColumn(consoleWidth);
}

// Removes the last `count` typed characters and erases their echo at once.
void eraseTyped(Screen& screen, TypedLine& line, size_t count) {
  Text erase;
  int cursor = screen.column;
  for (; count > 0 && !line.bytes.empty(); --count) {
    erase += eraseEcho(line.columns.back(), cursor);
    cursor = line.columns.back();
    line.bytes.pop_back();
    line.columns.pop_back();
  }
  if (screen.isTerminal && !erase.empty()) moveScreenCursor(screen, erase, cursor);
}

class TerminalConsole final : public Console {
 public:
  TerminalConsole(int inputFd, Screen screen) : inputFd_(inputFd), screen_(screen) {}

  Text promptAnswer(TextView prompt) override {
    try {
      const Text typed = readLine(prompt);
      return Text(answerItem(typed));
    } catch (const KeyboardBreak&) {
      // The program ends silently; the shell's prompt starts on a line of its own.
      try {
        if (!atLineStart()) endScreenLine(screen_);
      } catch (const Failure&) {
      }
      throw;
    }
  }

  void printText(TextView item) override {
    actOnBreak();
    printItem(screen_, item);
  }

  void endLine() override { endScreenLine(screen_); }
  bool atLineStart() const override { return screen_.column == 1; }

  void warningBeep() override {
    // During the pause keys typed ahead are kept for the next answer, unechoed;
    // Ctrl+C stays a signal, so a break is still seen.
    TerminalSettingsKept quiet(inputFd_, false);
    soundWarning(screen_);
  }

  void playTone(int frequency, int ticks) override { startTone(screen_, frequency, ticks); }
  void waitForTone() override { waitForToneEnd(screen_); }

 private:
  // Prints the prompt and edits a line until Enter; the echo goes to the
  // screen when it is a terminal, otherwise the finished line is written.
  Text readLine(TextView prompt) {
    TerminalSettingsKept raw(inputFd_, true);
    writeScreen(screen_, prompt);
    TypedLine line;
    const bool echo = screen_.isTerminal;
    int held = -1;
    for (;;) {
      const Key key = readKey(inputFd_, raw, held);
      switch (key.action) {
        case KeyAction::store:
          if (textLength(line.bytes) >= maxAnswerLength) break;
          line.columns.push_back(screen_.column > consoleWidth ? 1 : screen_.column);
          line.bytes.push_back(static_cast<char>(key.byte));
          if (echo) writeScreen(screen_, Text(1, static_cast<char>(key.byte)));  // shown as shownAs gives it
          break;
        case KeyAction::eraseLast:
          eraseTyped(screen_, line, 1);
          break;
        case KeyAction::eraseAll:
          eraseTyped(screen_, line, line.bytes.size());
          break;
        case KeyAction::end:
          if (!echo) writeScreen(screen_, line.bytes);
          endScreenLine(screen_);
          return line.bytes;
        case KeyAction::interrupt:
          requestBreak();
          actOnBreak();
          break;
        case KeyAction::ignore:
          break;
      }
    }
  }

  int inputFd_;
  Screen screen_;
};

}  // namespace

std::unique_ptr<Console> makeTerminalConsole(int inputFd, Screen screen) {
  return std::make_unique<TerminalConsole>(inputFd, screen);
}

}  // namespace skymarks

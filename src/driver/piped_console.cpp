/*
 * Serves the Console interface from a plain descriptor, with no key editing. For an answer the
 * prompt is written first, then readTypedLine collects the line byte by byte, and the line is
 * written back before answerItem reduces it to the result. Output goes through the object's own
 * Screen copy, whose column carries over from one call to the next.
 */
#include "driver/piped_console.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "driver/answer_item.h"
#include "driver/break_request.h"
#include "text/failure.h"

namespace skymarks {

namespace {

class PipedConsole final : public Console {
 public:
  PipedConsole(int inputFd, Screen screen) : inputFd_(inputFd), screen_(screen) {}

  Text promptAnswer(TextView prompt) override {
    writeScreen(screen_, prompt);
    actOnBreak();
    Text typed;
    if (!readTypedLine(inputFd_, typed)) {
      endScreenLine(screen_);  // what follows starts on a line of its own
      throw Failure(failure::keyboardEnded);
    }
    writeScreen(screen_, typed);
    endScreenLine(screen_);
    return Text(answerItem(typed));
  }

  void printText(TextView item) override {
    actOnBreak();
    printItem(screen_, item);
  }

  void endLine() override { endScreenLine(screen_); }
  bool atLineStart() const override { return screen_.column == 1; }
  void warningBeep() override { soundWarning(screen_); }
  void playTone(int frequency, int ticks) override { startTone(screen_, frequency, ticks); }
  void waitForTone() override { waitForToneEnd(screen_); }

 private:
  int inputFd_;
  Screen screen_;
};

}  // namespace

bool readTypedLine(int fd, Text& line) {
  line.clear();
  bool any = false;
  bool pendingCr = false;  // a CR kept back: dropped if a LF follows
  for (;;) {
    char c;
    // One byte per call leaves everything after the LF unread, so the next call starts at the next
    // line.
    const ssize_t got = ::read(fd, &c, 1);
    if (got < 0) {
      if (errno == EINTR) {
        actOnBreak();
        continue;
      }
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // Input left in non-blocking mode: no answer yet is not the end of
        // the input; wait for one.
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, -1) < 0) {
          if (errno != EINTR) throw Failure(failure::keyboardIo);
          actOnBreak();
        }
        continue;
      }
      throw Failure(failure::keyboardIo);
    }
    if (got == 0) break;
    any = true;
    if (c == '\n') return true;
    // A held CR not followed by LF belongs to the line: a CR CR LF yields a CR. Bytes beyond the
    // limit are still read but dropped, so they cannot turn into the next answer.
    if (pendingCr && line.size() < static_cast<size_t>(maxAnswerLength)) line.push_back('\r');
    pendingCr = c == '\r';
    if (!pendingCr && line.size() < static_cast<size_t>(maxAnswerLength)) line.push_back(c);
  }
  if (pendingCr && line.size() < static_cast<size_t>(maxAnswerLength)) line.push_back('\r');
  // A last line without LF still counts, and an empty line has already returned true above.
  return any;
}

std::unique_ptr<Console> makePipedConsole(int inputFd, Screen screen) {
  return std::make_unique<PipedConsole>(inputFd, screen);
}

}  // namespace skymarks

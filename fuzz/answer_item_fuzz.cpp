// SPDX-License-Identifier: MIT
// The answer item rule on arbitrary typed lines, and the typed lines that a
// pipe of arbitrary bytes gives: the answer is always a piece of the line,
// never longer, and ends exactly where the rule says; a byte-order mark at
// the start and a Ctrl-Z end the pipe's lines as the program reads them.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/answer_item.h"
#include "driver/console.h"
#include "failure.h"
#include "platform/keyboard.h"

namespace {

using skymarks::Text;
using skymarks::TextView;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "answer_item_fuzz: %s\n", what);
  std::abort();
}

bool isSkipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }

void checkAnswer(TextView typed) {
  const TextView answer = skymarks::answerItem(typed);
  const char* begin = typed.data();
  const char* end = begin + typed.size();
  if (answer.size() > typed.size()) fail("answer longer than the line");
  if (answer.size() > 0 && (answer.data() < begin || answer.data() + answer.size() > end)) {
    fail("answer is not a piece of the line");
  }

  size_t first = 0;
  while (first < typed.size() && isSkipped(typed[first])) ++first;
  const bool quoted = first < typed.size() && typed[first] == '"';
  const size_t start = quoted ? first + 1 : first;
  const char stop = quoted ? '"' : ',';
  size_t stopAt = start;
  while (stopAt < typed.size() && typed[stopAt] != stop) ++stopAt;

  if (answer.size() != stopAt - start) fail("answer does not end at the closing quote, the comma or the end");
  if (answer.size() > 0 && answer.data() != begin + start) fail("answer does not start after the skipped blanks");
  if (answer.find(stop) != TextView::npos) fail("answer holds its own end character");
  if (!quoted && !answer.empty() && isSkipped(answer.front())) fail("unquoted answer starts with a blank");
}

// The typed line that a pipe gives for the input line `piece` (without its
// LF): a CR right before the LF dropped, kept to its first 255 characters.
TextView expectedTypedLine(TextView piece, bool endsWithLf) {
  if (endsWithLf && !piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
  return piece.substr(0, static_cast<size_t>(skymarks::maxAnswerLength));
}

// Piped answers in memory, handed out as the program reads them: a byte at a
// time, so the reads are left out of the coverage feedback, which is about
// the program's rules.
class PipedBytes final : public skymarks::Keyboard {
 public:
  explicit PipedBytes(TextView bytes) : bytes_(bytes) {}
  bool isTerminal() const override { return false; }
  void setMode(skymarks::KeyboardMode) override {}
  skymarks::Key readKey() override { fail("keys read from a pipe"); }
  __attribute__((no_sanitize("coverage"))) size_t readBytes(char* buffer, size_t size) override {
    size_t take = bytes_.size() - position_;
    if (size < take) take = size;
    if (take == 1) {
      *buffer = bytes_[position_];
    } else {
      std::copy_n(bytes_.data() + position_, take, buffer);
    }
    position_ += take;
    return take;
  }
  __attribute__((no_sanitize("coverage"))) bool breakRequested() override { return false; }
  size_t bytesRead() const { return position_; }
  __attribute__((no_sanitize("coverage"))) bool takeBreakShown() override { return false; }

 private:
  TextView bytes_;
  size_t position_ = 0;
};

// The typed lines of `input`, read as the program reads a pipe, are the
// input's lines split at LF, each compared as it comes: after a UTF-8
// byte-order mark at its start, and up to its first Ctrl-Z, after which
// nothing is read.
void checkTypedLines(TextView input) {
  PipedBytes in(input);
  skymarks::PipedAnswers answers;
  TextView answered = input;
  const bool marked = answered.substr(0, 3) == "\xEF\xBB\xBF";
  if (marked) answered.remove_prefix(3);
  const size_t ctrlZ = answered.find('\x1a');
  if (ctrlZ != TextView::npos) answered = answered.substr(0, ctrlZ);
  size_t from = 0;  // where the input line of the next typed line starts
  Text line;
  while (skymarks::readTypedLine(in, answers, line)) {
    if (from >= answered.size()) fail("more typed lines than the input holds");
    const size_t lf = answered.find('\n', from);
    const bool endsWithLf = lf != TextView::npos;
    const size_t to = endsWithLf ? lf : answered.size();
    if (TextView(line) != expectedTypedLine(answered.substr(from, to - from), endsWithLf)) {
      fail("typed line differs from the input line");
    }
    checkAnswer(line);
    from = endsWithLf ? lf + 1 : answered.size();
  }
  if (from < answered.size()) fail("typed lines lost");
  if (ctrlZ != TextView::npos && in.bytesRead() != (marked ? 3 : 0) + ctrlZ + 1) fail("read past the Ctrl-Z");
  if (skymarks::readTypedLine(in, answers, line)) fail("a typed line after the end of input");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TextView input(reinterpret_cast<const char*>(data), size);
  checkAnswer(input);
  checkTypedLines(input);
  return 0;
}

// The answer item rule on arbitrary typed lines, and the typed lines that a
// pipe of arbitrary bytes gives: the answer is always a piece of the line,
// never longer, and ends exactly where the rule says.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/answer_item.h"
#include "driver/console.h"
#include "platform/keyboard.h"
#include "failure.h"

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

// The typed lines of `input` as a pipe gives them: split at LF, a CR right
// before the LF dropped, each kept to its first 255 characters.
std::vector<Text> expectedTypedLines(TextView input) {
  std::vector<Text> lines;
  size_t from = 0;
  while (from < input.size()) {
    const size_t lf = input.find('\n', from);
    Text line(input.substr(from, lf == TextView::npos ? TextView::npos : lf - from));
    if (lf != TextView::npos && !line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > static_cast<size_t>(skymarks::maxAnswerLength)) line.resize(skymarks::maxAnswerLength);
    lines.push_back(line);
    if (lf == TextView::npos) break;
    from = lf + 1;
  }
  return lines;
}

// Piped answers in memory, handed out as the program reads them.
class PipedBytes final : public skymarks::Keyboard {
 public:
  explicit PipedBytes(TextView bytes) : bytes_(bytes) {}
  bool isTerminal() const override { return false; }
  void setMode(skymarks::KeyboardMode) override {}
  skymarks::Key readKey() override { fail("keys read from a pipe"); }
  size_t readBytes(char* buffer, size_t size) override {
    const size_t take = std::min(size, bytes_.size() - position_);
    std::copy_n(bytes_.data() + position_, take, buffer);
    position_ += take;
    return take;
  }
  bool breakRequested() override { return false; }

 private:
  TextView bytes_;
  size_t position_ = 0;
};

void checkTypedLines(TextView input) {
  PipedBytes in(input);
  const std::vector<Text> expected = expectedTypedLines(input);
  size_t count = 0;
  Text line;
  while (skymarks::readTypedLine(in, line)) {
    if (count >= expected.size()) fail("more typed lines than the input holds");
    if (line != expected[count]) fail("typed line differs from the input line");
    checkAnswer(line);
    ++count;
  }
  if (count != expected.size()) fail("typed lines lost");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TextView input(reinterpret_cast<const char*>(data), size);
  checkAnswer(input);
  checkTypedLines(input);
  return 0;
}

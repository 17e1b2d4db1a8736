// The answer item rule on arbitrary typed lines, and the typed lines that a
// pipe of arbitrary bytes gives: the answer is always a piece of the line,
// never longer, and ends exactly where the rule says.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/answer_item.h"
#include "driver/console.h"
#include "driver/piped_console.h"
#include "text/failure.h"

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

std::string inputPath;

void checkTypedLines(TextView input) {
  const int out = ::open(inputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0 || ::write(out, input.data(), input.size()) != static_cast<ssize_t>(input.size())) fail("temp file");
  ::close(out);
  const int in = ::open(inputPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) fail("temp file");

  const std::vector<Text> expected = expectedTypedLines(input);
  size_t count = 0;
  Text line;
  while (skymarks::readTypedLine(in, line)) {
    if (count >= expected.size()) fail("more typed lines than the input holds");
    if (line != expected[count]) fail("typed line differs from the input line");
    checkAnswer(line);
    ++count;
  }
  ::close(in);
  if (count != expected.size()) fail("typed lines lost");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* dir = std::getenv("TMPDIR");
  inputPath = std::string(dir && *dir ? dir : "/tmp") + "/answer_item_fuzz." + std::to_string(::getpid());
  std::atexit([] { ::unlink(inputPath.c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TextView input(reinterpret_cast<const char*>(data), size);
  checkAnswer(input);
  if (size <= 4096) checkTypedLines(input);
  return 0;
}

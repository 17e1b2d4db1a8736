// SPDX-License-Identifier: MIT
#include "driver/console.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "failure.h"
#include "scripted_system.h"

namespace skymarks {
namespace {

const std::string mark = "\xEF\xBB\xBF";
const std::string ctrlZ = "\x1A";

// The lines readTypedLine gives for piped `bytes` until the end of input,
// and how many bytes had been read after each.
struct PipedRead {
  std::vector<std::string> lines;
  std::vector<size_t> readAfter;
  size_t readAtEnd = 0;
};

PipedRead readAll(const std::string& bytes) {
  ScriptedKeyboard keyboard;
  keyboard.piped = bytes;
  PipedAnswers answers;
  PipedRead result;
  Text line;
  while (readTypedLine(keyboard, answers, line)) {
    result.lines.push_back(line);
    result.readAfter.push_back(keyboard.pipedRead);
    if (result.lines.size() > bytes.size() + 1) break;  // a reader that never ends
  }
  result.readAtEnd = keyboard.pipedRead;
  // Once ended, the answers stay ended and nothing more is read.
  EXPECT_FALSE(readTypedLine(keyboard, answers, line));
  EXPECT_EQ(line, "");
  EXPECT_EQ(keyboard.pipedRead, result.readAtEnd);
  return result;
}

TEST(PipedAnswers, AByteOrderMarkCountsOnlyAtTheVeryStart) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"no mark", "SAMPLE\n3\n", {"SAMPLE", "3"}},
      {"a mark before the first answer", mark + "SAMPLE\n3\n", {"SAMPLE", "3"}},
      {"a mark before an empty first answer", mark + "\n3\n", {"", "3"}},
      {"a mark before CR LF", mark + "\r\nA\r\n", {"", "A"}},
      {"a mark and nothing else", mark, {}},
      {"a mark before a last line without its end", mark + "A", {"A"}},
      {"a second mark belongs to the answer", mark + mark + "A\n", {mark + "A"}},
      {"a mark on a later line belongs to it", "A\n" + mark + "B\n", {"A", mark + "B"}},
      {"the start of a mark and a letter", "\xEF\xBBX\n", {"\xEF\xBBX"}},
      {"the start of a mark and a line end", "\xEF\n\xBB\xBF\n", {"\xEF", "\xBB\xBF"}},
      {"the start of a mark at the end of input", "\xEF\xBB", {"\xEF\xBB"}},
      {"the start of a mark and a Ctrl-Z", "\xEF" + ctrlZ + "B\n", {"\xEF"}},
      {"a mark, then a Ctrl-Z", mark + ctrlZ, {}},
      {"UTF-16 is no UTF-8 mark",
       std::string("\xFF\xFE"
                   "A\0\n\0",
                   6),
       {std::string("\xFF\xFE"
                    "A\0",
                    4),
        std::string(1, '\0')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(readAll(c.bytes).lines, c.lines);
  }
}

TEST(PipedAnswers, ACtrlZEndsTheAnswersAndNothingAfterItIsRead) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"after the last answer, no line end", "3\r\nUNK" + ctrlZ, {"3", "UNK"}},
      {"after the last line end", "3\r\nUNK\r\n" + ctrlZ, {"3", "UNK"}},
      {"alone", ctrlZ, {}},
      {"before any answer", ctrlZ + "SAMPLE\n", {}},
      {"in the middle of an answer", "UN" + ctrlZ + "K\nY\n", {"UN"}},
      {"with more lines after it", "A\n" + ctrlZ + "\nB\nC\n", {"A"}},
      {"right after a mark", mark + "A" + ctrlZ + "B", {"A"}},
      {"inside quotes", "\"UNK" + ctrlZ + "\"\n", {"\"UNK"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PipedRead read = readAll(c.bytes);
    EXPECT_EQ(read.lines, c.lines);
    EXPECT_EQ(read.readAtEnd, c.bytes.find(ctrlZ) + 1);
  }
}

TEST(PipedAnswers, NoByteAfterALineEndIsRead) {
  // What follows the last answer stays for whoever reads the input next,
  // mark or no mark.
  struct Case {
    std::string bytes;
    std::vector<size_t> readAfter;
  };
  const std::vector<Case> cases = {
      {"A\nBC\n", {2, 5}},     {mark + "A\nB\n", {5, 7}}, {"\n\n", {1, 2}},
      {mark + "\n\n", {4, 5}}, {"\xEF\nB\n", {2, 4}},     {"\xEF\xBB\n\n", {3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(readAll(c.bytes).readAfter, c.readAfter);
  }
}

TEST(PipedAnswers, TheTranscriptShowsTheAnswersWithoutTheMarkOrTheCtrlZ) {
  ScriptedConsole console({});
  console.keyboard.piped = mark + "mycat\r\nUNK" + ctrlZ + "left over\n";
  EXPECT_EQ(promptAnswer(console, "NAME > "), "mycat");
  EXPECT_EQ(promptAnswer(console, "PREFIX > "), "UNK");
  std::optional<int> failure;
  try {
    promptAnswer(console, "MORE > ");
  } catch (const Failure& f) {
    failure = f.number;
  }
  EXPECT_EQ(failure, failure::keyboardEnded);
  EXPECT_EQ(console.screen(), "NAME > mycat\nPREFIX > UNK\nMORE > \n");
}

// A piped answer is the line up to its LF: a CR right before the LF belongs
// to the line end, every other byte (a CR inside included) to the answer.
TEST(Console, PipedLineKeepsEveryByteButItsLineEnd) {
  const struct {
    const char* piped;
    const char* line;
  } cases[] = {
      {"U\rK\n", "U\rK"}, {"UK\r\n", "UK"}, {"UK\r\r\n", "UK\r"}, {"\rUK\n", "\rUK"}, {"UK\r", "UK\r"}, {"UK", "UK"},
  };
  for (const auto& c : cases) {
    ScriptedKeyboard keyboard;
    keyboard.piped = c.piped;
    PipedAnswers answers;
    Text line;
    ASSERT_TRUE(readTypedLine(keyboard, answers, line)) << c.piped;
    EXPECT_EQ(line, c.line) << "piped " << testing::PrintToString(std::string(c.piped));
  }
}

// At most 255 characters of a piped line are kept. Where the answers are
// UTF-8 (Windows) a character is a whole sequence: 255 of them are kept and
// none is cut in two; elsewhere every byte is a character.
TEST(Console, APipedLineKeepsItsFirst255Characters) {
  const std::string acute = "\xc3\xa9";
  const std::string euro = "\xe2\x82\xac";
  std::string manyAcute;
  for (int i = 0; i < 300; ++i) manyAcute += acute;
  std::string keptAcute;
  for (int i = 0; i < 255; ++i) keptAcute += acute;
  const struct {
    const char* what;
    bool utf8;
    std::string piped;
    std::string line;
  } cases[] = {
      {"UTF-8: 300 e acute", true, manyAcute + "\n", keptAcute},
      {"UTF-8: a euro sign across the 255th character", true, std::string(254, 'a') + euro + euro + "\n",
       std::string(254, 'a') + euro},
      {"UTF-8: ASCII as before", true, std::string(300, 'a') + "\n", std::string(255, 'a')},
      {"bytes: 300 e acute", false, manyAcute + "\n", manyAcute.substr(0, 255)},
  };
  for (const auto& c : cases) {
    ScriptedKeyboard keyboard;
    keyboard.utf8 = c.utf8;
    keyboard.piped = c.piped;
    PipedAnswers answers;
    Text line;
    ASSERT_TRUE(readTypedLine(keyboard, answers, line)) << c.what;
    EXPECT_EQ(line, c.line) << c.what;
    EXPECT_EQ(keyboard.pipedRead, c.piped.size()) << c.what;  // the rest of the line is read, not kept
  }
}

// The warning pause lasts 8 clock ticks from the start of the tone, however
// long the tone itself is.
TEST(Console, WarningBeepPausesEightTicks) {
  ScriptedKeyboard keyboard;
  ScriptedScreen screen;
  ScriptedClock clock;
  Console console(keyboard, screen, nullptr, clock);
  const Clock::TimePoint started = clock.time;
  warningBeep(console);
  EXPECT_EQ(clock.time - started, 8 * clockTick);
  EXPECT_EQ(clock.tones, (std::vector<std::pair<int, int>>{{800, 250}}));
}

}  // namespace
}  // namespace skymarks

namespace skymarks {
namespace {

// A printed line goes out in one write: its items, the line end an item
// needs before it to fit, and its own line end.
TEST(ConsolePrinting, EachLineIsOneWrite) {
  const struct {
    const char* what;
    std::string lead;  // printed before, its own write
    std::string first;
    std::string second;
    std::string shown;
    bool utf8 = false;  // the screen's text is UTF-8: a character beyond ASCII takes one column
  } cases[] = {
      {"one row", "", "WILL OVERWRITE ", "NAME1", "WILL OVERWRITE NAME1\n"},
      {"the second item on a new line", std::string(70, '-'), "ABC", std::string(20, 'x'),
       std::string(70, '-') + "ABC\n" + std::string(20, 'x') + "\n"},
      {"the first item on a new line", std::string(70, '-'), std::string(20, 'x'), "Y",
       std::string(70, '-') + "\n" + std::string(20, 'x') + "Y\n"},
      // 10 characters of 20 bytes fit the 10 columns left.
      {"characters beyond ASCII fit by their columns", std::string(70, '-'), "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9",
       "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9",
       std::string(70, '-') + "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\n",
       true},
  };
  for (const auto& c : cases) {
    ScriptedConsole console({});
    console.screenPart.terminal = true;
    console.screenPart.utf8 = c.utf8;
    if (!c.lead.empty()) printText(console, c.lead);
    const int before = console.screenPart.writes;
    printLine(console, c.first, c.second);
    EXPECT_EQ(console.screenPart.writes - before, 1) << c.what;
    EXPECT_EQ(console.screen(), c.shown) << c.what;
    EXPECT_TRUE(atLineStart(console)) << c.what;
  }
}

}  // namespace
}  // namespace skymarks

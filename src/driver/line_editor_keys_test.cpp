// SPDX-License-Identifier: MIT
// The line editor on the keys a terminal adds around the described ones: the
// end of input, a stop and continue, and an echo on a terminal of its own
// while the prompts go to a file or a pipe.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "driver/line_editor.h"
#include "failure.h"
#include "platform/terminal_keys.h"
#include "scripted_system.h"

namespace skymarks {
namespace {

const std::string prompt = "ENTER NAME OF EXISTING SOURCE CATALOG, WITHOUT EXTENSION > ";  // 60 columns

Key character(char c) { return Key{KeyKind::character, static_cast<unsigned char>(c)}; }
const Key backspace{KeyKind::eraseLast, 0};
const Key esc{KeyKind::eraseAll, 0};
const Key enter{KeyKind::enter, 0};
const Key ctrlD{KeyKind::endOfInput, 0};
const Key continued{KeyKind::redisplay, 0};

// Keys in order; before the key at an index, `before` can act (a shell
// writing on the terminal while the program is stopped).
class Keys final : public Keyboard {
 public:
  std::deque<Key> keys;
  std::map<size_t, std::function<void()>> before;

  Keys& type(const std::string& text) {
    for (const char c : text) keys.push_back(character(c));
    return *this;
  }
  Keys& press(Key key, int times = 1) {
    for (int i = 0; i < times; ++i) keys.push_back(key);
    return *this;
  }
  // `action` runs when the next key pressed is read.
  Keys& then(std::function<void()> action) {
    before[read_ + keys.size()] = std::move(action);
    return *this;
  }

  bool isTerminal() const override { return true; }
  void setMode(KeyboardMode) override {}
  Key readKey() override {
    if (const auto action = before.find(read_); action != before.end()) action->second();
    if (keys.empty()) throw Failure(failure::keyboardEnded);
    ++read_;
    const Key key = keys.front();
    keys.pop_front();
    return key;
  }
  size_t readBytes(char*, size_t) override { return 0; }
  bool breakRequested() override { return false; }
  bool takeBreakShown() override { return false; }

 private:
  size_t read_ = 0;
};

ScriptedScreen terminal(int columns = 80) {
  ScriptedScreen screen;
  screen.terminal = true;
  screen.columns = columns;
  return screen;
}

// The prompt and the answer on one terminal.
struct OnOneTerminal {
  explicit OnOneTerminal(int columns = 80) : screen(terminal(columns)), console(keys, screen, &screen, clock) {}
  Text edit() { return editAnswer(console, prompt); }
  Keys keys;
  ScriptedScreen screen;
  ScriptedClock clock;
  Console console;
};

// The prompt into a file or a pipe, the echo on the keyboard's terminal.
struct EchoOnItsOwn {
  EchoOnItsOwn() : echo(terminal()), console(keys, log, &echo, clock) {}
  Text edit() { return editAnswer(console, prompt); }
  Keys keys;
  ScriptedScreen log;
  ScriptedScreen echo;
  ScriptedClock clock;
  Console console;
};

using Rows = std::vector<std::string>;
using Cursor = std::pair<int, int>;

int failureOf(const std::function<void()>& run) {
  try {
    run();
  } catch (const Failure& f) {
    return f.number;
  }
  return 0;
}

TEST(LineEditorKeys, CtrlDOnAnEmptyAnswerEndsTheInput) {
  const struct {
    const char* what;
    std::function<void(Keys&)> keys;
  } cases[] = {
      {"at once", [](Keys& k) { k.press(ctrlD); }},
      {"after the answer was erased", [](Keys& k) { k.type("ab").press(backspace, 2).press(ctrlD); }},
      {"after Esc", [](Keys& k) { k.type("ab").press(esc).press(ctrlD); }},
  };
  for (const auto& c : cases) {
    OnOneTerminal one;
    c.keys(one.keys);
    EXPECT_EQ(failureOf([&] { one.edit(); }), failure::keyboardEnded) << c.what;
    // The line is ended: what the run prints next starts a line of its own.
    EXPECT_EQ(one.screen.shown(), Rows{prompt.substr(0, prompt.size() - 1)}) << c.what;
    EXPECT_EQ(one.screen.cursor(), Cursor(1, 2)) << c.what;
    EXPECT_EQ(one.console.cursor.column, 1) << c.what;

    EchoOnItsOwn own;
    c.keys(own.keys);
    EXPECT_EQ(failureOf([&] { own.edit(); }), failure::keyboardEnded) << c.what;
    EXPECT_EQ(own.log.transcript, prompt + "\n") << c.what;
    EXPECT_EQ(own.echo.cursor(), Cursor(1, 2)) << c.what;
  }
}

TEST(LineEditorKeys, CtrlDOnAnAnswerDoesNothing) {
  OnOneTerminal one;
  one.keys.type("my").press(ctrlD).type("cat").press(ctrlD).press(enter);
  EXPECT_EQ(one.edit(), "mycat");
  EXPECT_EQ(one.screen.shown(), Rows{prompt + "mycat"});
}

// The keys a terminal's bytes give, as the terminal keyboard decodes them.
std::deque<Key> keysOfBytes(const std::string& sent) {
  struct Sent final : TerminalBytes {
    std::string bytes;
    size_t at = 0;
    std::optional<unsigned char> nextByte(int) override {
      if (at == bytes.size()) return std::nullopt;
      return static_cast<unsigned char>(bytes[at++]);
    }
  } from;
  from.bytes = sent;
  TerminalKeyDecoder decoder;
  std::deque<Key> keys;
  while (from.at < from.bytes.size()) keys.push_back(decoder.readKey(from));
  return keys;
}

TEST(LineEditorKeys, ControlKeysAreStoredAndShownAsQuestionMarks) {
  const struct {
    const char* what;
    std::string sent;
    std::string answer;
    std::string shown;
  } cases[] = {
      {"Ctrl+@ (NUL)", std::string("a\0b\r", 4), std::string("a\0b", 3), "a?b"},
      {"Ctrl+@ twice, and Ctrl+A", std::string("\0\0\x01\r", 4), std::string("\0\0\x01", 3), "???"},
      {"erased like any character",
       std::string("a\0\x7f"
                   "b\0\r",
                   6),
       std::string("ab\0", 3), "ab?"},
      {"Tab and Ctrl+_", "\t\x1f\r", "\t\x1f", "??"},
  };
  for (const auto& c : cases) {
    OnOneTerminal one;
    one.keys.keys = keysOfBytes(c.sent);
    EXPECT_EQ(one.edit(), c.answer) << c.what;
    EXPECT_EQ(one.screen.shown(), Rows{prompt + c.shown}) << c.what;
  }
}

// What a shell writes while the program is stopped, and after `fg`.
const std::string bashStopped = "\n[1]+  Stopped                 skymarks\n$ fg\nskymarks\n";
const std::string dashStopped = "[1] + Stopped                skymarks\n$ fg\nskymarks\n";

// The rows `text` fills on a terminal `width` wide, blanks at their ends
// dropped; a line end that ends the text starts no row.
Rows rowsOf(const std::string& text, int width = 80) {
  Rows rows;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    for (size_t i = start; i < end || i == start; i += static_cast<size_t>(width)) {
      const std::string row = text.substr(i, std::min(static_cast<size_t>(width), end - i));
      rows.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
      if (end == i) break;
    }
    start = end + 1;
  }
  return rows;
}

TEST(LineEditorKeys, AfterAStopThePromptAndTheAnswerStandOnAFreshLine) {
  const struct {
    const char* what;
    std::string shell;  // written while stopped
  } cases[] = {
      {"nothing written meanwhile", ""},
      {"bash: the cursor at the start of an empty row", bashStopped},
      {"dash: the message continues the row", dashStopped},
      {"a line left unended", "\n$ fg"},
      {"the cursor left waiting to wrap", std::string(16, '-')},
  };
  for (const auto& c : cases) {
    OnOneTerminal one;
    one.keys.type("SAMX").then([&] { one.screen.write(c.shell); }).press(continued);
    one.keys.press(backspace).type("PLE").press(enter);
    EXPECT_EQ(one.edit(), "SAMPLE") << c.what;
    // Shown again below what the shell wrote, with no empty row between;
    // erasing stays on the fresh line.
    Rows rows = rowsOf(prompt + "SAMX" + c.shell);
    rows.push_back(prompt + "SAMPLE");
    EXPECT_EQ(one.screen.shown(), rows) << c.what;
    EXPECT_EQ(one.screen.cursor(), Cursor(1, static_cast<int>(rows.size()) + 1)) << c.what;
  }
}

TEST(LineEditorKeys, AfterAStopAWrappedAnswerIsShownWhole) {
  OnOneTerminal one(40);
  const std::string answer(70, 'a');  // 60 + 70 columns: four rows of 40, the last one 10
  one.keys.type(answer).then([&] { one.screen.write("\n$ fg\n"); }).press(continued).press(backspace, 11);
  one.keys.type("b").press(enter);
  EXPECT_EQ(one.edit(), answer.substr(0, 59) + "b");
  Rows rows = rowsOf(prompt + answer + "\n$ fg", 40);
  for (const std::string& row : rowsOf(prompt + answer.substr(0, 59) + "b", 40)) rows.push_back(row);
  EXPECT_EQ(one.screen.shown(), rows);
  EXPECT_EQ(one.screen.cursor(), Cursor(1, 9));
}

TEST(LineEditorKeys, AStopThatChangedTheWidthShowsTheLineOnce) {
  OnOneTerminal one;
  one.keys.type("SAM").then([&] {
    one.screen.columns = 70;
    one.screen.write("\n$ fg\n");
  });
  one.keys.press(continued).type("PLE").press(enter);
  EXPECT_EQ(one.edit(), "SAMPLE");
  EXPECT_EQ(one.screen.shown(), (Rows{prompt + "SAM", "$ fg", prompt + "SAMPLE"}));
}

TEST(LineEditorKeys, AnEchoOfItsOwnErasesWhereverTheAnswerBegan) {
  // Through a tee the prompt reaches the terminal too; written straight to
  // the echo's terminal, it stands where the tee would put it.
  const struct {
    const char* what;
    std::string shownBefore;
    std::function<void(Keys&)> keys;
    std::string answer;
  } cases[] = {
      {"Backspace", prompt, [](Keys& k) { k.type("SAMPLX").press(backspace).type("E"); }, "SAMPLE"},
      {"Esc", prompt, [](Keys& k) { k.type("xyz").press(esc).type("SAMPLE"); }, "SAMPLE"},
      {"erasing back to the start", prompt, [](Keys& k) { k.type("ab").press(backspace, 3).type("c"); }, "c"},
      {"nothing before", "", [](Keys& k) { k.type("SAMPLX").press(backspace).type("E"); }, "SAMPLE"},
  };
  for (const auto& c : cases) {
    EchoOnItsOwn own;
    own.echo.write(c.shownBefore);
    c.keys(own.keys);
    own.keys.press(enter);
    EXPECT_EQ(own.edit(), c.answer) << c.what;
    EXPECT_EQ(own.echo.shown(), Rows{c.shownBefore + c.answer}) << c.what;
    EXPECT_EQ(own.echo.cursor(), Cursor(1, 2)) << c.what;
    // The file holds the prompt and the answer as finished, and nothing else.
    EXPECT_EQ(own.log.transcript, prompt + c.answer + "\n") << c.what;
  }
}

TEST(LineEditorKeys, AnEchoOfItsOwnErasesBackAcrossItsWrap) {
  EchoOnItsOwn own;
  const std::string answer = std::string(80, 'a') + "bcdef";
  own.keys.type(answer).press(backspace, 6).type("Z");
  own.keys.press(enter);
  const std::string finished = std::string(79, 'a') + "Z";
  EXPECT_EQ(own.edit(), finished);
  EXPECT_EQ(own.echo.shown(), Rows{finished});
  EXPECT_EQ(own.log.transcript, prompt + finished + "\n");
}

TEST(LineEditorKeys, AnEchoOfItsOwnAfterAStopShowsTheAnswerOnly) {
  EchoOnItsOwn own;
  own.keys.type("SAMX").then([&] { own.echo.write(bashStopped); }).press(continued);
  own.keys.press(backspace).type("PLE").press(enter);
  EXPECT_EQ(own.edit(), "SAMPLE");
  EXPECT_EQ(own.echo.shown(), (Rows{"SAMX", "[1]+  Stopped                 skymarks", "$ fg", "skymarks", "SAMPLE"}));
  EXPECT_EQ(own.log.transcript, prompt + "SAMPLE\n");
}

// Writes go to a shared record of which screen got what, in order.
class RecordedScreen final : public Screen {
 public:
  RecordedScreen(const char* name, bool terminal, std::vector<std::string>& record)
      : name_(name), terminal_(terminal), record_(record) {}
  bool isTerminal() const override { return terminal_; }
  int width() override { return 80; }
  void write(std::string_view bytes) override { record_.push_back(name_ + ": " + std::string(bytes)); }
  void show(const ScreenUpdate& update) override {
    record_.push_back(name_ + ": " + update.bytes + (update.moves.empty() ? "" : " (moved)"));
  }

 private:
  std::string name_;
  bool terminal_;
  std::vector<std::string>& record_;
};

TEST(LineEditorKeys, AnEchoOfItsOwnEndsItsLineBeforeTheLogGetsTheAnswer) {
  // A tee copies the log onto the same terminal: the answer it shows must
  // come after the echo's line end, never inside the echoed line.
  std::vector<std::string> record;
  RecordedScreen log("log", false, record);
  RecordedScreen echo("echo", true, record);
  Keys keys;
  keys.type("ab").press(enter);
  ScriptedClock clock;
  Console console(keys, log, &echo, clock);
  EXPECT_EQ(editAnswer(console, "> "), "ab");
  EXPECT_EQ(record, (std::vector<std::string>{"log: > ", "echo: a", "echo: b", "echo: \n", "log: ab\n"}));
}

}  // namespace
}  // namespace skymarks

// SPDX-License-Identifier: MIT
#include "driver/line_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/answer_item.h"
#include "failure.h"
#include "scripted_system.h"
#include "splitmix.h"

namespace skymarks {
namespace {

using Rows = std::vector<std::string>;
using Position = std::pair<int, int>;  // (column, row), 1-based

const Key backspace{KeyKind::eraseLast, 0};
const Key esc{KeyKind::eraseAll, 0};
const Key enter{KeyKind::enter, 0};
const Key continued{KeyKind::redisplay, 0};

std::deque<Key> typed(const std::string& text) { return typedKeys(text, false); }

std::deque<Key> operator+(std::deque<Key> keys, const std::deque<Key>& more) {
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

std::deque<Key> operator+(std::deque<Key> keys, Key key) {
  keys.push_back(key);
  return keys;
}

std::deque<Key> repeated(Key key, int times) { return std::deque<Key>(static_cast<size_t>(times), key); }

// A keyboard at a terminal that lets the test look at the screen before it
// hands out each key, that is after the editor has handled the one before.
// Once a fatal test failure is seen, the next key is a break.
class WatchedKeyboard final : public Keyboard {
 public:
  std::deque<Key> keys;
  std::function<void()> beforeEachKey;

  bool isTerminal() const override { return true; }
  void setMode(KeyboardMode) override {}
  Key readKey() override {
    if (beforeEachKey) beforeEachKey();
    if (testing::Test::HasFatalFailure()) return Key{KeyKind::breakKey, 0};
    if (keys.empty()) throw Failure(failure::keyboardEnded);
    const Key key = keys.front();
    keys.pop_front();
    return key;
  }
  size_t readBytes(char*, size_t) override { return 0; }
  bool breakRequested() override { return false; }
  bool takeBreakShown() override { return false; }
};

// A terminal `width` columns wide whose keyboard and screen are one console.
struct Terminal {
  explicit Terminal(int width) {
    screen.terminal = true;
    screen.columns = width;
  }
  WatchedKeyboard keyboard;
  ScriptedScreen screen;
  ScriptedClock clock;
  Console console{keyboard, screen, &screen, clock};
};

struct Seen {
  Rows rows;
  Position cursor;
};

// Answers `prompt` with `keys` and Enter, and gives the screen as it stood
// before the Enter; `beforeKey` may act before each key is handed out (its
// number from 0 is given).
Seen answerBeforeEnter(Terminal& terminal, const std::string& prompt, const std::deque<Key>& keys,
                       const std::function<void(size_t)>& beforeKey = nullptr) {
  Seen seen;
  size_t handedOut = 0;
  terminal.keyboard.keys = keys + enter;
  terminal.keyboard.beforeEachKey = [&] {
    if (beforeKey) beforeKey(handedOut);
    if (++handedOut == keys.size() + 1) seen = {terminal.screen.shown(), terminal.screen.cursor()};
  };
  promptAnswer(terminal.console, prompt);
  terminal.keyboard.beforeEachKey = nullptr;
  return seen;
}

// What the screen must show: the rows before the line being edited (anything
// printed ahead of its prompt on its first row included) and the line, the
// prompt and the answer as shown, laid out from `column` of `row` (0-based)
// on `width` columns.
struct ExpectedScreen {
  Rows before;
  int row = 0;
  int column = 1;
  int width = 80;
  bool rowContinues = false;  // the line's first row was reached by a wrap
  std::string line;

  // Printed from column 1 of row 0 before the first prompt.
  ExpectedScreen(int w, const std::string& lead) : width(w) {
    const int length = static_cast<int>(lead.size());
    for (int i = 0; i < length; ++i) put(before, i / width, i % width + 1, std::string_view(lead).substr(i, 1));
    row = length / width;
    column = length % width + 1;
    rowContinues = length >= width;
  }

  // The rows from `from` on (0-based).
  Rows cells(int from = 0) const {
    Rows rows(before.begin() + std::min(static_cast<size_t>(from), before.size()), before.end());
    // Row by row: the first from `column`, the others from column 1.
    size_t done = 0;
    for (int r = row, c = column; done < line.size(); ++r, c = 1) {
      const size_t take = std::min(line.size() - done, static_cast<size_t>(width - c + 1));
      if (r >= from) put(rows, r - from, c, std::string_view(line).substr(done, take));
      done += take;
    }
    return rows;
  }

  Rows shown(int from = 0) const { return trimmed(cells(from)); }

  static Rows trimmed(Rows rows) {
    for (std::string& r : rows) r.erase(r.find_last_not_of(' ') + 1);
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }

  // Right after the line's last cell; one past the width while it waits to wrap.
  Position cursor() const {
    const int used = column - 1 + static_cast<int>(line.size());
    if (!line.empty() && used % width == 0) return {width + 1, row + used / width};
    return {used % width + 1, row + used / width + 1};
  }

  // The line ends: what follows starts on the next row.
  void newLine(int newWidth) {
    before = cells();
    row = cursor().second;
    column = 1;
    width = newWidth;
    rowContinues = false;
    line.clear();
  }

 private:
  // Writes `cells` in row `r` from column `c` on.
  static void put(Rows& rows, int r, int c, std::string_view cells) {
    if (rows.size() <= static_cast<size_t>(r)) rows.resize(static_cast<size_t>(r) + 1);
    std::string& text = rows[static_cast<size_t>(r)];
    const size_t end = static_cast<size_t>(c) - 1 + cells.size();
    if (text.size() < end) text.resize(end, ' ');
    std::copy(cells.begin(), cells.end(), text.begin() + (c - 1));
  }
};

// The editor's rule for a width that changed between two keys: a line that
// fitted one row before and fits one now, in a row that began with a line
// end, stays; any other is shown again on a fresh line.
void widthChanged(ExpectedScreen& expected, int width) {
  const int used = expected.column - 1 + static_cast<int>(expected.line.size());
  if (!expected.rowContinues && used < expected.width && used < width) {
    expected.width = width;
    return;
  }
  const std::string line = expected.line;
  expected.newLine(width);
  expected.line = line;
}

// Characters beyond ASCII that a keyboard reading Unicode gives, and the byte
// that stands for each one's cell in an ExpectedScreen (no byte shown on a
// terminal is a control byte), or '?' for one shown as '?': a C1 control, a
// character beyond U+FFFF, a wide East Asian one, a joining mark.
struct WideCharacter {
  char32_t unicode;
  std::string utf8;
  char cell;
};
const std::vector<WideCharacter> wideCharacters = {
    {U'\u00e9', "\xc3\xa9", '\x01'}, {U'\u20ac', "\xe2\x82\xac", '\x02'},      {U'\u0416', "\xd0\x96", '\x03'},
    {U'\u0085', "\xc2\x85", '?'},    {U'\U0001F600', "\xf0\x9f\x98\x80", '?'}, {U'\u4e2d', "\xe4\xb8\xad", '?'},
    {U'\u0301', "\xcc\x81", '?'},
};

// The rows of a screen whose text is UTF-8 with each character beyond ASCII
// in one byte, as an ExpectedScreen holds its cell.
Rows cellsOfRows(Rows rows) {
  for (std::string& row : rows) {
    for (const WideCharacter& wide : wideCharacters) {
      if (wide.cell == '?') continue;
      for (size_t at; (at = row.find(wide.utf8)) != std::string::npos;) row.replace(at, wide.utf8.size(), 1, wide.cell);
    }
  }
  return rows;
}

// Compares the screen's rows from `from` on, and the cursor.
void expectShows(const ScriptedScreen& screen, const ExpectedScreen& expected, const std::function<std::string()>& what,
                 int from = 0) {
  const auto first = screen.rows.begin() + std::min(static_cast<size_t>(from), screen.rows.size());
  ASSERT_EQ(cellsOfRows(ExpectedScreen::trimmed(Rows(first, screen.rows.end()))), expected.shown(from)) << what();
  ASSERT_EQ(screen.cursor(), expected.cursor()) << what();
}

std::string describe(int width, const std::string& lead, const std::string& prompt, const std::string& keys) {
  return "width " + std::to_string(width) + ", lead of " + std::to_string(lead.size()) + ", prompt of " +
         std::to_string(prompt.size()) + ", keys " + keys;
}

// Random answers on random prompts at `widths`, the screen compared with the
// expected one before every key and after the last. With `resizes`, the
// width changes now and then between two keys. With `utf8`, the screen's
// text is UTF-8 and keys give characters beyond ASCII too (wideCharacters),
// each stored as its UTF-8 bytes and shown in one cell.
void checkRandomTyping(const std::vector<int>& widths, int runsPerWidth, bool resizes, bool utf8 = false) {
  const std::string characters = "abcdefghijklmnopqrstuvwxyzABCXYZ0123456789.-!\t\x01\xe9";
  for (const int startWidth : widths) {
    Random random{static_cast<std::uint64_t>(startWidth) * 7919 + (resizes ? 1 : 0) + (utf8 ? 2 : 0)};
    for (int run = 0; run < runsPerWidth; ++run) {
      Terminal terminal(startWidth);
      terminal.screen.utf8 = utf8;
      std::vector<size_t> sizes;  // the bytes of each character of `answer`
      WatchedKeyboard& keyboard = terminal.keyboard;
      ScriptedScreen& screen = terminal.screen;
      Console& console = terminal.console;

      const std::string lead(static_cast<size_t>(random.below(2 * startWidth + 3)), '=');
      if (!lead.empty()) showText(console.cursor, lead, startWidth);
      ExpectedScreen expected(startWidth, lead);
      std::string answer;
      std::string keyLog;  // what was pressed, for the failure message
      std::string prompt;
      auto what = [&] { return describe(startWidth, lead, prompt, keyLog); };

      keyboard.beforeEachKey = [&] {
        // Only the line's rows can change while it is edited: the rows above
        // are looked at once each line has ended.
        expectShows(screen, expected, what, expected.row);
        if (keyboard.keys.empty()) return;
        if (resizes && random.chance(10)) {
          const int width = random.chance(2) ? std::max(1, screen.columns + random.between(-1, 1))
                                             : (random.chance(10) ? 200 : random.between(1, 90));
          screen.columns = width;
          keyLog.append(1, '<').append(std::to_string(width)).append(1, '>');
        }
        const Key key = keyboard.keys.front();
        const bool refits = screen.columns != expected.width;
        switch (key.kind) {
          case KeyKind::character: {
            if (refits) widthChanged(expected, screen.columns);
            const auto wide = std::find_if(wideCharacters.begin(), wideCharacters.end(),
                                           [&](const WideCharacter& w) { return w.unicode == key.unicode; });
            if (sizes.size() < static_cast<size_t>(maxAnswerLength)) {
              if (key.unicode == 0) {
                answer.push_back(static_cast<char>(key.character));
                expected.line.push_back(shownAs(key.character));
                sizes.push_back(1);
              } else {
                answer += wide->utf8;
                expected.line.push_back(wide->cell);
                sizes.push_back(wide->utf8.size());
              }
            }
            keyLog += key.unicode == 0 ? Text(1, shownAs(key.character)) : "<U+" + std::to_string(key.unicode) + ">";
            break;
          }
          case KeyKind::eraseLast:
            if (refits) widthChanged(expected, screen.columns);
            if (!answer.empty()) {
              answer.resize(answer.size() - sizes.back());
              sizes.pop_back();
              expected.line.pop_back();
            }
            keyLog += "<BS>";
            break;
          case KeyKind::eraseAll:
            if (refits) widthChanged(expected, screen.columns);
            expected.line.resize(expected.line.size() - sizes.size());
            answer.clear();
            sizes.clear();
            keyLog += "<ESC>";
            break;
          case KeyKind::enter:
            if (refits) widthChanged(expected, screen.columns);
            expected.newLine(screen.columns);
            keyLog += "<ENTER>";
            break;
          default:
            break;
        }
      };

      const int prompts = random.between(1, 3);
      for (int p = 0; p < prompts; ++p) {
        prompt.assign(static_cast<size_t>(random.between(1, startWidth + 3)), static_cast<char>('A' + p));
        prompt.back() = '>';
        if (p > 0) expectShows(screen, expected, what);  // the line before, ended
        if (testing::Test::HasFatalFailure()) return;
        answer.clear();
        sizes.clear();
        keyLog.clear();
        // Runs of keys short of a row and now and then long ones, up to past
        // the longest answer.
        auto runLength = [&] {
          return random.chance(8) ? random.between(1, 300) : random.between(1, std::min(startWidth + 2, 30));
        };
        const int actions = random.between(1, 12);
        for (int a = 0; a < actions; ++a) {
          const int choice = random.below(10);
          if (choice < 5) {
            const int length = runLength();
            for (int i = 0; i < length; ++i) {
              if (utf8 && random.chance(3)) {
                const int which = random.below(static_cast<int>(wideCharacters.size()));
                keyboard.keys.push_back(Key{KeyKind::character, 0, wideCharacters[static_cast<size_t>(which)].unicode});
                continue;
              }
              keyboard.keys.push_back(Key{KeyKind::character,
                                          static_cast<unsigned char>(characters[static_cast<
                                              size_t>(random.below(static_cast<int>(characters.size())))])});
            }
          } else if (choice < 9) {
            for (const Key& key : repeated(backspace, runLength())) keyboard.keys.push_back(key);
          } else {
            keyboard.keys.push_back(esc);
          }
        }
        keyboard.keys.push_back(enter);
        expected.line = prompt;  // laid out from where the prompt starts
        Text got;
        try {
          got = promptAnswer(console, prompt);
        } catch (const KeyboardBreak&) {
          return;  // a failure seen
        }
        ASSERT_EQ(got, Text(answerItem(answer))) << what();
      }
      expectShows(screen, expected, [&] { return what() + " (at the end)"; });
      if (testing::Test::HasFatalFailure()) return;
    }
  }
}

std::vector<int> widthsToTry() {
  std::vector<int> widths;
  for (int w = 1; w <= 90; ++w) widths.push_back(w);
  widths.push_back(200);
  return widths;
}

TEST(LineEditor, EveryKeyLeavesThePromptAndTheAnswerLaidOutOnTheWidth) { checkRandomTyping(widthsToTry(), 12, false); }

TEST(LineEditor, EveryKeyAfterAResizeLeavesTheAnswerRightOnTheNewWidth) { checkRandomTyping(widthsToTry(), 12, true); }

TEST(LineEditor, CharactersBeyondAsciiTakeOneCellEachOnAScreenOfUtf8) {
  checkRandomTyping(widthsToTry(), 6, false, true);
  checkRandomTyping(widthsToTry(), 6, true, true);
}

TEST(LineEditor, AnswersAtTheWrap) {
  // A 10-column terminal; after the keys, Enter and a printed line, which
  // must start right under the answer.
  struct Case {
    const char* what;
    std::string lead;  // printed ahead of the prompt
    std::string prompt;
    std::deque<Key> keys;
    Rows rows;
    Position cursor;
  } cases[] = {
      {"an answer that ends in the last column waits there to wrap",
       "",
       "> ",
       typed("abcdefgh"),
       {"> abcdefgh"},
       {11, 1}},
      {"one past it starts the next row", "", "> ", typed("abcdefghi"), {"> abcdefgh", "i"}, {2, 2}},
      {"two wraps", "", "> ", typed("abcdefghijklmnopqrs"), {"> abcdefgh", "ijklmnopqr", "s"}, {2, 3}},
      {"Backspace back to the last column waits there again",
       "",
       "> ",
       typed("abcdefghi") + backspace,
       {"> abcdefgh"},
       {11, 1}},
      {"and back into the row above", "", "> ", typed("abcdefghi") + backspace + backspace, {"> abcdefg"}, {10, 1}},
      {"Backspace across two wraps",
       "",
       "> ",
       typed("abcdefghijklmnopqrs") + repeated(backspace, 12),
       {"> abcdefg"},
       {10, 1}},
      {"Esc across two wraps", "", "> ", typed("abcdefghijklmnopqrs") + esc, {">"}, {3, 1}},
      {"erasing stops at the prompt", "", "> ", typed("ab") + repeated(backspace, 3) + typed("c"), {"> c"}, {4, 1}},
      {"a prompt that fills its row", "", "0123456789", {}, {"0123456789"}, {11, 1}},
      {"an answer after it", "", "0123456789", typed("ab"), {"0123456789", "ab"}, {3, 2}},
      {"Esc back to the prompt that fills its row",
       "",
       "0123456789",
       typed("abcdefghijkl") + esc,
       {"0123456789"},
       {11, 1}},
      {"a prompt that wraps", "", "0123456789ABCDE", typed("abc"), {"0123456789", "ABCDEabc"}, {9, 2}},
      {"Backspace back to it",
       "",
       "0123456789ABCDE",
       typed("abcdefg") + repeated(backspace, 7),
       {"0123456789", "ABCDE"},
       {6, 2}},
      {"a prompt after text", "xyz", "> ", typed("abcdefghi"), {"xyz> abcde", "fghi"}, {5, 2}},
      {"a prompt after a filled row", "0123456789", "> ", typed("ab") + backspace, {"0123456789", "> a"}, {4, 2}},
  };
  for (const Case& c : cases) {
    Terminal terminal(10);
    if (!c.lead.empty()) printText(terminal.console, c.lead);
    const Seen seen = answerBeforeEnter(terminal, c.prompt, c.keys);
    EXPECT_EQ(seen.rows, c.rows) << c.what;
    EXPECT_EQ(seen.cursor, c.cursor) << c.what;
    printLine(terminal.console, "next");
    Rows after = c.rows;
    after.push_back("next");
    EXPECT_EQ(terminal.screen.shown(), after) << c.what;
  }
}

TEST(LineEditor, AResizeBetweenTwoKeys) {
  // The prompt "NAME? > " and an answer typed on `width` columns; then the
  // terminal becomes `newWidth` wide (the scripted one, like xterm, does not
  // rewrap what it shows) and `after` is pressed.
  struct Case {
    const char* what;
    int width;
    std::string lead;  // printed ahead of the prompt
    std::string answer;
    int newWidth;
    std::deque<Key> after;
    Rows rows;
    Position cursor;
  } cases[] = {
      {"wider: a line on one row stays", 20, "", "abcd", 30, {backspace}, {"NAME? > abc"}, {12, 1}},
      {"narrower, still fitting one row: it stays", 20, "", "abcd", 13, {backspace}, {"NAME? > abc"}, {12, 1}},
      {"narrower, no longer fitting: shown again",
       20,
       "",
       "abcd",
       10,
       {backspace},
       {"NAME? > abcd", "NAME? > ab", "c"},
       {2, 3}},
      {"and erased back across the new wrap",
       20,
       "",
       "abcd",
       10,
       {backspace, backspace, backspace},
       {"NAME? > abcd", "NAME? > a"},
       {10, 2}},
      {"wider, a wrapped line: shown again",
       10,
       "",
       "abcdef",
       20,
       {backspace},
       {"NAME? > ab", "cdef", "NAME? > abcde"},
       {14, 3}},
      {"one ending in the last column: shown again",
       12,
       "",
       "abcd",
       13,
       {backspace},
       {"NAME? > abcd", "NAME? > abc"},
       {12, 2}},
      {"Esc after narrowing, back across three wraps",
       30,
       "",
       std::string(40, 'x'),
       12,
       {esc},
       {"NAME? > xxxxxxxxxxxxxxxxxxxxxx", "xxxxxxxxxxxxxxxxxx", "NAME? >"},
       {9, 3}},
      {"a line in a row that began by a wrap: shown again",
       20,
       std::string(25, '='),
       "ab",
       30,
       {backspace},
       {std::string(20, '='), "=====NAME? > ab", "NAME? > a"},
       {10, 3}},
      {"a line after a filled row: shown again",
       20,
       std::string(20, '='),
       "ab",
       30,
       {backspace},
       {std::string(20, '='), "NAME? > ab", "NAME? > a"},
       {10, 3}},
      // With nothing written by a shell meanwhile, the blanks that start the
      // fresh row cover the last column, where the narrowed cursor stood.
      {"stopped and continued meanwhile: shown once",
       20,
       "",
       "abcd",
       10,
       {continued, backspace},
       {"NAME? > a cd", "NAME? > ab", "c"},
       {2, 3}},
      {"Enter after it: shown again before the line ends",
       10,
       "",
       "abcdef",
       20,
       {},
       {"NAME? > ab", "cdef", "NAME? > abcdef"},
       {15, 3}},
  };
  for (const Case& c : cases) {
    Terminal terminal(c.width);
    if (!c.lead.empty()) printText(terminal.console, c.lead);
    const size_t resizeAt = c.answer.size();
    const Seen seen = answerBeforeEnter(terminal, "NAME? > ", typed(c.answer) + c.after, [&](size_t key) {
      if (key == resizeAt) terminal.screen.columns = c.newWidth;
    });
    if (c.after.empty()) {
      EXPECT_EQ(terminal.screen.shown(), c.rows) << c.what;
      EXPECT_EQ(terminal.screen.cursor(), Position(1, static_cast<int>(c.rows.size()) + 1)) << c.what;
      continue;
    }
    EXPECT_EQ(seen.rows, c.rows) << c.what;
    EXPECT_EQ(seen.cursor, c.cursor) << c.what;
  }
}

TEST(LineEditor, AnEchoOnATerminalOfItsOwnFollowsItsWidth) {
  // Prompts and answers go to a file; the keys are echoed on the keyboard's
  // own terminal, 10 columns wide.
  WatchedKeyboard keyboard;
  ScriptedScreen file;
  ScriptedScreen echo;
  echo.terminal = true;
  echo.columns = 10;
  ScriptedClock clock;
  Console console(keyboard, file, &echo, clock);
  keyboard.keys = typed("abcdefghijkl") + repeated(backspace, 3) + typed("Z") + enter;
  EXPECT_EQ(promptAnswer(console, "NAME? > "), "abcdefghiZ");
  EXPECT_EQ(echo.shown(), Rows{"abcdefghiZ"});
  EXPECT_EQ(echo.cursor(), Position(1, 2));

  // Made narrower while the next answer is typed: it is echoed again on a
  // fresh line, and erased there.
  keyboard.keys = typed("abcdefgh") + backspace + enter;
  int handedOut = 0;
  keyboard.beforeEachKey = [&] {
    if (handedOut == 8) echo.columns = 6;
    if (handedOut == 9) {
      EXPECT_EQ(echo.shown(), (Rows{"abcdefghiZ", "abcdefgh", "abcdef", "g"}));
      EXPECT_EQ(echo.cursor(), Position(2, 4));
    }
    ++handedOut;
  };
  EXPECT_EQ(promptAnswer(console, "NEXT > "), "abcdefg");
  EXPECT_EQ(handedOut, 10);
  EXPECT_EQ(file.transcript, "NAME? > abcdefghiZ\nNEXT > abcdefg\n");
}

TEST(LineEditor, AnEchoOneColumnWideIsErasedWithinItsOwnRows) {
  // The echo's terminal is one column wide and shows a row of the shell's
  // above the answer: every character fills a row, and erasing goes back up
  // the answer's rows, never into the shell's.
  const struct {
    const char* what;
    std::deque<Key> keys;
    Rows rows;
    Position cursor;
  } cases[] = {
      {"one character erased", typed("a") + backspace, {"X"}, {1, 2}},
      {"two erased one by one", typed("ab") + backspace + backspace, {"X"}, {1, 2}},
      {"one of two erased", typed("ab") + backspace, {"X", "a"}, {2, 2}},
      {"Esc", typed("abc") + esc, {"X"}, {1, 2}},
      {"erased, then typed again", typed("ab") + repeated(backspace, 3) + typed("c"), {"X", "c"}, {2, 2}},
  };
  for (const auto& c : cases) {
    WatchedKeyboard keyboard;
    ScriptedScreen file;
    ScriptedScreen echo;
    echo.terminal = true;
    echo.columns = 1;
    echo.write("X\n");
    ScriptedClock clock;
    Console console(keyboard, file, &echo, clock);
    Seen seen;
    keyboard.keys = c.keys + enter;
    size_t handedOut = 0;
    keyboard.beforeEachKey = [&] {
      if (++handedOut == c.keys.size() + 1) seen = {echo.shown(), echo.cursor()};
    };
    promptAnswer(console, "NAME? > ");
    EXPECT_EQ(seen.rows, c.rows) << c.what;
    EXPECT_EQ(seen.cursor, c.cursor) << c.what;
  }
}

// However a question ends (its answer, the end of the keys, a break), the
// keyboard is left in the mode it was found in: never raw between two
// questions or while the catalog is converted.
TEST(LineEditor, EveryQuestionPutsTheKeyboardBackAsFound) {
  const struct {
    const char* what;
    std::deque<Key> keys;
    bool breaks;
  } cases[] = {
      {"an answer", typedKeys("3"), false},
      {"the keys end", typedKeys("3", false), false},
      {"a break", typedKeys("3", false), true},
  };
  for (const auto& c : cases) {
    ScriptedKeyboard keyboard;
    keyboard.terminal = true;
    keyboard.keys = c.keys;
    if (c.breaks) keyboard.breakAfterKeys = 1;
    ScriptedScreen screen;
    screen.terminal = true;
    ScriptedClock clock;
    Console console(keyboard, screen, &screen, clock);
    try {
      promptAnswer(console, "WIDTH? > ");
    } catch (const Failure&) {
    } catch (const KeyboardBreak&) {
    }
    ASSERT_FALSE(keyboard.modes.empty()) << c.what;
    EXPECT_EQ(keyboard.modes.front(), KeyboardMode::lineEditing) << c.what;
    EXPECT_EQ(keyboard.modes.back(), KeyboardMode::asFound) << c.what;
  }
}

}  // namespace
}  // namespace skymarks

namespace skymarks {
namespace {

// Each key's whole echo goes out in one write, whatever it takes: an erase
// back across a wrap, a line shown again after a resize or a stop, the Enter.
TEST(LineEditor, EachKeyIsShownInOneWrite) {
  const std::string prompt(60, '>');
  const struct {
    const char* what;
    std::deque<Key> keys;
    int resizeBeforeKey = -1;  // the width becomes 50 before the key at this index
  } cases[] = {
      {"typing across the wrap", typed(std::string(30, 'a'))},
      {"Backspace back across the wrap", typed(std::string(21, 'a')) + repeated(backspace, 3)},
      {"Backspace to the last column", typed(std::string(22, 'a')) + repeated(backspace, 2)},
      {"Esc across the wrap", typed(std::string(30, 'a')) + esc + typed("b")},
      {"a resize", typed(std::string(30, 'a')) + typed("bc"), 30},
      {"a stop and continue", typed(std::string(30, 'a')) + continued + backspace},
  };
  for (const auto& c : cases) {
    Terminal terminal(80);
    std::vector<int> writesBefore;
    terminal.keyboard.keys = c.keys + enter;
    terminal.keyboard.beforeEachKey = [&] {
      if (static_cast<int>(writesBefore.size()) == c.resizeBeforeKey) terminal.screen.columns = 50;
      writesBefore.push_back(terminal.screen.writes);
    };
    promptAnswer(terminal.console, prompt);
    writesBefore.push_back(terminal.screen.writes);
    EXPECT_EQ(writesBefore.front(), 1) << c.what << ": the prompt";
    for (size_t key = 1; key < writesBefore.size(); ++key) {
      EXPECT_EQ(writesBefore[key] - writesBefore[key - 1], 1) << c.what << ": key " << key - 1;
    }
  }
}

}  // namespace
}  // namespace skymarks

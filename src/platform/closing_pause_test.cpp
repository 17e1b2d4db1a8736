// SPDX-License-Identifier: MIT
#include "platform/closing_pause.h"

#include <gtest/gtest.h>

#include "failure.h"
#include "scripted_system.h"

namespace skymarks {
namespace {

// Checks the closing pause without a real console. The decision is a table of console facts with
// the expected answer; the wait runs against a scripted keyboard and screen that record the modes
// set, the keys read and the text shown. The wait is tried with a key that ends it, with a
// keyboard that fails and with a screen that fails.
TEST(ClosingPause, OnlyAConsoleMadeForTheProgramAloneWaits) {
  const struct {
    const char* where;
    ConsoleSeen seen;
    bool waits;
  } cases[] = {
      {"a double-click: a console of its own", {true, 1, false, true}, true},
      {"a double-click into Windows Terminal: its console's window is hidden", {true, 1, false, false}, true},
      {"from a Command Prompt or PowerShell", {true, 2, false, true}, false},
      {"from a batch file, cmd and the program", {true, 2, false, false}, false},
      {"its answers from a file, from Explorer all the same", {false, 1, false, true}, false},
      {"no console at all", {false, 0, false, false}, false},
      {"under wine, from a Unix terminal", {true, 1, true, false}, false},
      {"under wine, from wine's cmd in a Unix terminal", {true, 3, true, false}, false},
      {"under wine, a console window of its own", {true, 1, true, true}, true},
  };
  // Under wine without a window, {true, 1, true, false} passes the first two conditions but fails
  // (!true || false), so nothing waits; the same facts without wine do wait.
  for (const auto& c : cases) EXPECT_EQ(consoleClosesWithProgram(c.seen), c.waits) << c.where;
}

TEST(ClosingPause, TheLastMessageWaitsForOneKey) {
  const struct {
    const char* what;
    std::deque<Key> keys;
    size_t read;  // keys taken
  } cases[] = {
      {"a letter", typedKeys("xy", false), 1},
      {"Enter", {Key{KeyKind::enter, 0}, Key{KeyKind::enter, 0}}, 1},
      {"Esc", {Key{KeyKind::eraseAll, 0}}, 1},
      {"keys that give none first", {Key{KeyKind::none, 0}, Key{KeyKind::none, 0}, Key{KeyKind::character, 'q'}}, 3},
      {"Ctrl+C", {Key{KeyKind::breakKey, 0}, Key{KeyKind::enter, 0}}, 1},
      {"the console gone: the keyboard fails", {}, 0},
  };
  for (const auto& c : cases) {
    ScriptedKeyboard keyboard;
    keyboard.terminal = true;
    keyboard.keys = c.keys;
    ScriptedScreen screen;
    screen.terminal = true;
    screen.write("CONVERSION COMPLETE - OUTPUT FILE IS 'NEW.VNX'. \n");
    waitForKeyBeforeClosing(keyboard, screen);
    // The message's own line end and the newline written before the prompt make the empty line
    // between them.
    EXPECT_EQ(screen.shown(), (std::vector<std::string>{"CONVERSION COMPLETE - OUTPUT FILE IS 'NEW.VNX'.", "",
                                                        "Press any key to close this window."}))
        << c.what;
    // Two keys of kind none and then 'q' make three reads, while the second Enter of its row stays
    // unread.
    EXPECT_EQ(keyboard.keysRead, c.read) << c.what;
    // Holds for the empty key script too: the mode is restored after a failed read.
    EXPECT_EQ(keyboard.modes, (std::vector<KeyboardMode>{KeyboardMode::lineEditing, KeyboardMode::asFound})) << c.what;
  }
}

TEST(ClosingPause, AScreenThatFailsWaitsForNothing) {
  ScriptedKeyboard keyboard;
  keyboard.terminal = true;
  keyboard.keys = typedKeys("x", false);
  ScriptedScreen screen;
  // The prompt is written before the mode is set, so a failure here leaves asFound as the only
  // mode recorded.
  screen.failAfterBytes = 0;
  waitForKeyBeforeClosing(keyboard, screen);
  EXPECT_EQ(keyboard.keysRead, 0u);
  EXPECT_EQ(keyboard.modes, (std::vector<KeyboardMode>{KeyboardMode::asFound}));
}

}  // namespace
}  // namespace skymarks

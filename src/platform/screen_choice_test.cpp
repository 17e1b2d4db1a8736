// SPDX-License-Identifier: MIT
#include "platform/screen_choice.h"

#include <gtest/gtest.h>

#include "scripted_system.h"

namespace skymarks {
namespace {

// Runs chooseScreens over a table of keyboard, screen and own-terminal combinations, turning the
// returned pointers into names so that a row can state its result. Each row also says whether the
// callback must have run, so a needless call fails the test even when the screens chosen are
// right.
TEST(ScreenChoice, TheEchoAndTheTonesGoWhereAPersonSeesThem) {
  enum Own { none, terminal, file };
  enum Which { nowhere, onScreen, onOwn };
  const struct {
    const char* what;
    bool keyboardIsTerminal;
    bool screenIsTerminal;
    Own own;
    Which echo;
    Which tones;
    bool ownAskedFor;
  } cases[] = {
      {"keys and screen at one terminal", true, true, terminal, onScreen, onScreen, false},
      {"the screen a file: the keyboard's terminal", true, false, terminal, onOwn, onOwn, true},
      {"the screen a file, the keyboard's own none", true, false, none, nowhere, nowhere, true},
      {"the keyboard's own no terminal", true, false, file, nowhere, nowhere, true},
      {"piped answers to a terminal: tones, no echo", false, true, terminal, nowhere, onScreen, false},
      {"piped answers into a file", false, false, terminal, nowhere, nowhere, false},
  };
  for (const auto& c : cases) {
    ScriptedScreen screen;
    screen.terminal = c.screenIsTerminal;
    ScriptedScreen own;
    // For `file` the callback returns a screen that is no terminal, so a null check alone in
    // chooseScreens would fail that row.
    own.terminal = c.own == terminal;
    bool asked = false;
    const ScreenChoice choice = chooseScreens(c.keyboardIsTerminal, screen, [&]() -> Screen* {
      asked = true;
      return c.own == none ? nullptr : &own;
    });
    // Tells the screens apart by address: a pointer that is neither null nor `screen` is taken for
    // the keyboard's own.
    auto which = [&](Screen* s) { return s == nullptr ? nowhere : s == &screen ? onScreen : onOwn; };
    EXPECT_EQ(which(choice.echo), c.echo) << c.what;
    EXPECT_EQ(which(choice.tones), c.tones) << c.what;
    EXPECT_EQ(asked, c.ownAskedFor) << c.what;
  }
}

}  // namespace
}  // namespace skymarks

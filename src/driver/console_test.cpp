#include "driver/console.h"

#include <gtest/gtest.h>

#include <string>

#include "scripted_system.h"

namespace skymarks {
namespace {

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
    Text line;
    ASSERT_TRUE(readTypedLine(keyboard, line)) << c.piped;
    EXPECT_EQ(line, c.line) << "piped " << testing::PrintToString(std::string(c.piped));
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

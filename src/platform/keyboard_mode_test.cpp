// SPDX-License-Identifier: MIT
#include "platform/keyboard_mode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failure.h"

namespace skymarks {
namespace {

// Steps that note what they were asked, and fail to enter where told.
struct NotedSteps final : ModeSteps {
  // What enter() answers: false plays a terminal that refuses the settings.
  bool entering = true;
  std::vector<std::string> noted;
  bool enter(KeyboardMode mode) override {
    // Noted before the answer is given, so a refused step is in the list too.
    noted.push_back(mode == KeyboardMode::lineEditing ? "enter editing" : "enter quiet");
    return entering;
  }
  void leave() override { noted.push_back("leave"); }
};

TEST(KeyboardMode, StepsBetweenModes) {
  using M = KeyboardMode;
  const struct {
    const char* what;
    M from;
    M to;
    bool entering;
    // The mode expected afterwards, also when the change failed: both refused rows end in asFound,
    // not in `to`.
    M after;
    std::vector<std::string> noted;
    // The number of the Failure expected, 0 when none may be raised.
    int failure;
  } cases[] = {
      {"the same mode: nothing", M::lineEditing, M::lineEditing, true, M::lineEditing, {}, 0},
      {"as found again", M::lineEditing, M::asFound, true, M::asFound, {"leave"}, 0},
      {"as found, already", M::asFound, M::asFound, true, M::asFound, {}, 0},
      {"editing", M::asFound, M::lineEditing, true, M::lineEditing, {"enter editing"}, 0},
      {"from editing to quiet, no leave between", M::lineEditing, M::quiet, true, M::quiet, {"enter quiet"}, 0},
      {"editing that cannot be set fails",
       M::asFound,
       M::lineEditing,
       false,
       M::asFound,
       {"enter editing"},
       failure::keyboardIo},
      {"a quiet pause goes on without it", M::asFound, M::quiet, false, M::asFound, {"enter quiet"}, 0},
  };
  for (const auto& c : cases) {
    // New for each row, so that `noted` holds this row's steps alone.
    NotedSteps steps;
    steps.entering = c.entering;
    M mode = c.from;
    int raised = 0;
    try {
      changeMode(mode, c.to, steps);
    } catch (const Failure& f) {
      // Caught here so that the checks below still run: `mode`, changed by reference, must read
      // asFound after the refused editing.
      raised = f.number;
    }
    EXPECT_EQ(mode, c.after) << c.what;
    // Compares the whole list in order, so an extra leave between editing and quiet fails the row.
    EXPECT_EQ(steps.noted, c.noted) << c.what;
    EXPECT_EQ(raised, c.failure) << c.what;
  }
}

}  // namespace
}  // namespace skymarks

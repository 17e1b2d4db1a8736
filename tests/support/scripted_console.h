// A console for tests: typed lines go in, the screen comes out as text.
#pragma once

#include <deque>
#include <string>

#include "driver/console.h"

namespace skymarks {

/// Answers prompts from a script of typed lines and keeps what a screen would
/// show ("\n" for each line end, "<BEEP>" for a warning tone). Running out of
/// typed lines is the keyboard failure, as at the end of a pipe.
class ScriptedConsole final : public Console {
 public:
  explicit ScriptedConsole(std::deque<std::string> typed) : typed_(std::move(typed)) {}

  Text promptAnswer(TextView prompt) override;
  void printText(TextView item) override;
  void endLine() override;
  bool atLineStart() const override { return column_ == 1; }
  void warningBeep() override;
  void playTone(int frequency, int ticks) override;
  void waitForTone() override {}

  const std::string& screen() const { return screen_; }
  int beeps() const { return beeps_; }
  int tones() const { return tones_; }
  size_t typedLeft() const { return typed_.size(); }

 private:
  void show(TextView text);

  std::deque<std::string> typed_;
  std::string screen_;
  int column_ = 1;
  int beeps_ = 0;
  int tones_ = 0;
};

}  // namespace skymarks

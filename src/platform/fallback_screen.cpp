// SPDX-License-Identifier: MIT
#include "platform/fallback_screen.h"

#include "failure.h"

namespace skymarks {

namespace {

// Passes output to the primary screen until a write or an update there raises a Failure. That
// failure is rethrown and switches all later output to the fallback, which gets an update's bytes
// without its cursor moves. Questions about the terminal, its text and its width still go to the
// primary.
class FallbackScreen final : public Screen {
 public:
  FallbackScreen(Screen& primary, Screen* fallback) : primary_(primary), fallback_(fallback) {}
  bool isTerminal() const override { return primary_.isTerminal(); }
  bool textIsUtf8() const override { return primary_.textIsUtf8(); }
  int width() override { return primary_.width(); }

  void write(std::string_view bytes) override {
    if (!failed_) {
      try {
        primary_.write(bytes);
        return;
      } catch (const Failure&) {
        // Set before the rethrow, so that the caller's next message takes the other path; the
        // bytes that failed are not repeated there.
        failed_ = true;
        throw;
      }
    }
    writeToFallback(bytes);
  }

  void show(const ScreenUpdate& update) override {
    if (!failed_) {
      try {
        primary_.show(update);
        return;
      } catch (const Failure&) {
        failed_ = true;
        throw;
      }
    }
    // The moves were meant for the other screen's cursor.
    writeToFallback(update.bytes);
  }

 private:
  void writeToFallback(std::string_view bytes) {
    if (fallback_ == nullptr) throw Failure(failure::screenIo);
    fallback_->write(bytes);
  }

  Screen& primary_;
  Screen* fallback_;
  // Never cleared: the primary is not tried again.
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<Screen> makeFallbackScreen(Screen& primary, Screen* fallback) {
  return std::make_unique<FallbackScreen>(primary, fallback);
}

}  // namespace skymarks

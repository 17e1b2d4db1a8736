// SPDX-License-Identifier: MIT
// The clock and the tone generator.
#pragma once

#include <chrono>

namespace skymarks {

/// One clock tick of the tone durations: 1/18.2 of a second.
constexpr std::chrono::microseconds clockTick{54945};

class Clock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~Clock() = default;
  virtual TimePoint now() = 0;
  /// Returns when the clock has reached `time`.
  virtual void waitUntil(TimePoint time) = 0;
  /// Starts a tone of `frequency` Hz for `milliseconds` and returns at once;
  /// nothing sounds where no tone can be heard (no terminal, no console).
  virtual void startTone(int frequency, int milliseconds) = 0;
  /// Returns when the tone last started has finished sounding.
  virtual void waitForTone() = 0;
};

}  // namespace skymarks

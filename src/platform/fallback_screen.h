// SPDX-License-Identifier: MIT
// Standard output as the run's screen, with standard error to fall back on:
// a message is never lost because the screen has gone (closed, full, or a
// pipe whose reader has ended).
#pragma once

#include <memory>

#include "platform/screen.h"

namespace skymarks {

/// A screen that writes to `primary` until a write there fails, and to
/// `fallback` from then on. The failed write still fails (the run learns of
/// it and ends with its message); what follows, that message, goes to
/// `fallback`. Without a fallback every later write fails too. Whether it is
/// a terminal, and its width, are `primary`'s.
std::unique_ptr<Screen> makeFallbackScreen(Screen& primary, Screen* fallback);

}  // namespace skymarks

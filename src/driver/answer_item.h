// SPDX-License-Identifier: MIT
// The answer item rule: which part of a typed line is the answer.
#pragma once

#include "text/text.h"

namespace skymarks {

/// Skips leading blanks, tabs and line feeds; then a double-quoted text (up to
/// the next quote or the end), or the text up to the first comma (or the end).
/// The result is a view into `typedLine`.
TextView answerItem(TextView typedLine);

}  // namespace skymarks

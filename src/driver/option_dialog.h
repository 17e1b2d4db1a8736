// SPDX-License-Identifier: MIT
// The option dialog: the questions that decide which name field receives the
// constellation, in which width, and which contents may be overwritten.
#pragma once

#include "catalog/conversion_options.h"
#include "driver/console.h"

namespace skymarks {

/// Runs the question sequence on `console` and gives the options.
ConversionOptions askOptions(Console& console);

}  // namespace skymarks

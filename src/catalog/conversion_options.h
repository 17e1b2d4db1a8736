// SPDX-License-Identifier: MIT
// How a conversion is to be done: the answers of the option dialog, read by
// the name field rules.
#pragma once

#include "catalog/catalog_layout.h"
#include "text/number.h"
#include "text/text.h"

namespace skymarks {

/// The blank name field: as the overwrite prefix it means "only blank fields".
constexpr TextView blankField = "            ";  // 12 blanks
static_assert(blankField.size() == nameFieldWidth);

struct ConversionOptions {
  Text fieldNumberText;         // the accepted field answer as typed, for echoing
  WholeNumber fieldColumn = 0;  // 1, 13, 25, 37 or 49
  WholeNumber nameWidth = 0;    // 3 (abbreviation) or 12 (full name)
  Text overwritePrefix;         // empty: all; 12 blanks: blank only; else blank or beginning with it
  Text suffixPrefix;            // empty: off; else such fields get the abbreviation in their last 3 columns
};

}  // namespace skymarks

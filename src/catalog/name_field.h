// The name field rules: whether the chosen field of a line receives the
// constellation, and writing the abbreviation or the name into a copy.
#pragma once

#include "catalog/line_reader.h"
#include "catalog/conversion_options.h"
#include "constellation/lookup.h"

namespace skymarks {

/// Sets `updated` to a copy of `lineAsRead` whose chosen name field is
/// written as `options` say; only that field's columns can differ, and the
/// length never changes. Looks up at most once, and only when it writes.
/// Raises only what the lookup raises.
void updateNameField(const CatalogLine& lineAsRead, const ConversionOptions& options,
                     ConstellationLookup& lookup, CatalogLine& updated);

}  // namespace skymarks

// SPDX-License-Identifier: MIT
// The name field rules: whether the chosen field of a line receives the
// constellation, and writing the abbreviation or the name into it.
#pragma once

#include <optional>

#include "catalog/conversion_options.h"
#include "catalog/line_reader.h"
#include "constellation/lookup.h"

namespace skymarks {

/// Writes the chosen name field of `line`, in place, as `options` say; only
/// that field's columns can change, and the length never changes. Looks up
/// at most once, and only when it writes, before anything is written (the
/// position read is the line's as read). Raises only what the lookup raises,
/// and then leaves the line unchanged. Gives the constellation it wrote, or
/// nothing when it kept the field (and did not look up).
std::optional<Constellation> writeNameField(LineInBlock line, const ConversionOptions& options,
                                            const ConstellationLookup& lookup);

/// Sets `updated` to a copy of `lineAsRead` whose chosen name field is
/// written as writeNameField writes it.
void updateNameField(const CatalogLine& lineAsRead, const ConversionOptions& options, const ConstellationLookup& lookup,
                     CatalogLine& updated);

}  // namespace skymarks

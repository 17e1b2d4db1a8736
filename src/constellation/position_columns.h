// SPDX-License-Identifier: MIT
// Where a catalog line holds its object's position: the right ascension in
// hours in columns 60-68, the declination in degrees in columns 70-78, each as
// text. The lookup reads them from the line as read; the catalog's layout
// (catalog/catalog_layout.h) lists them beside its name fields.
#pragma once

namespace skymarks {

constexpr int rightAscensionColumn = 60;
constexpr int rightAscensionWidth = 9;
constexpr int declinationColumn = 70;
constexpr int declinationWidth = 9;

}  // namespace skymarks

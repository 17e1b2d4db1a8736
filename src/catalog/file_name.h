// SPDX-License-Identifier: MIT
// The file-name rules: the name a catalog is opened by, from the name typed.
#pragma once

#include <vector>

#include "text/text.h"

namespace skymarks {

constexpr int maxFileNameLength = 255;
constexpr const char* catalogExtension = ".VNX";

/// The name handed to the file system: letters a-z made A-Z.
Text upperFileLetters(TextView name);

/// The names to try, in order, for the catalog typed as `typedName`: the name
/// followed by ".VNX" and upper-cased; then, where the folders' letter case
/// matters, the folder part as typed with the file's own name upper-cased.
/// Raises the bad-name failure, opening nothing, for a name holding "*", "?"
/// or NUL, or one that does not fit 255 characters with its ".VNX" (cutting it
/// would name another file); not found for the empty name. Where a backslash
/// parts folders, the long-path prefix \\?\ that a name begins with is no
/// wildcard.
std::vector<Text> sourceFileNames(TextView typedName, TextView folderSeparators);

/// The file `name` in the folder of the file at `path`: the folder part of
/// `path` as given (up to its last separator; where a backslash parts
/// folders, a drive "D:" alone counts as a folder too) followed by `name`;
/// `name` alone when `path` has no folder part.
Text fileBeside(TextView path, TextView folderSeparators, TextView name);

}  // namespace skymarks

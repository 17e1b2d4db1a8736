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
/// matters, the folder part as typed with the file's own name upper-cased;
/// then, for a name that ends in ".VNX" in any letter case (a file dropped on
/// a terminal is pasted so), the name as typed. A name within one pair of
/// quotes (' or ", blanks after the closing one allowed: a terminal pastes a
/// dropped file so) is tried with the quotes first, then without them by the
/// same rules. A name that does not fit 255 characters is left out (cutting
/// it would name another file). Raises the bad-name failure, opening nothing,
/// for a name holding "*", "?" or NUL, or when no name to try fits; the empty
/// name gives ".VNX", which is not found. Where a backslash parts folders,
/// the long-path prefix \\?\ that a name begins with is no wildcard.
std::vector<Text> sourceFileNames(TextView typedName, TextView folderSeparators);

/// The file `name` in the folder of the file at `path`: the folder part of
/// `path` as given (up to its last separator; where a backslash parts
/// folders, a drive "D:" alone counts as a folder too) followed by `name`;
/// `name` alone when `path` has no folder part.
Text fileBeside(TextView path, TextView folderSeparators, TextView name);

}  // namespace skymarks

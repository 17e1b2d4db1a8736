// SPDX-License-Identifier: MIT
#include "catalog/file_name.h"

#include "failure.h"

namespace skymarks {

Text upperFileLetters(TextView name) {
  Text result(name);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

namespace {

// Where a backslash parts folders (Windows), a name beginning with \\?\ is in
// the long-path form: that "?" is part of the form, not a wildcard.
size_t lengthOfLongPathPrefix(TextView name, TextView folderSeparators) {
  constexpr TextView prefix = "\\\\?\\";
  const bool backslashParts = folderSeparators.find('\\') != TextView::npos;
  return backslashParts && name.substr(0, prefix.size()) == prefix ? prefix.size() : 0;
}

}  // namespace

std::vector<Text> sourceFileNames(TextView typedName, TextView folderSeparators) {
  const Text typedFileName = joinText(typedName, catalogExtension);
  // Wildcards are never opened; nor is a NUL, since the system takes a name
  // up to its first NUL and would open some other file than the one typed.
  const TextView afterPrefix = TextView(typedFileName).substr(lengthOfLongPathPrefix(typedFileName, folderSeparators));
  if (afterPrefix.find_first_of(TextView("*?\0", 3)) != TextView::npos) throw Failure(failure::badFileName);
  if (typedFileName.size() > static_cast<size_t>(maxFileNameLength)) throw Failure(failure::badFileName);

  std::vector<Text> names{upperFileLetters(typedFileName)};
  // On a file system that tells letter cases apart, the folder part may only
  // exist as typed: keep it, and upper-case the file's own name alone.
  const size_t folderEnd = typedFileName.find_last_of(folderSeparators);
  if (folderEnd != Text::npos) {
    Text asTyped = typedFileName.substr(0, folderEnd + 1) + upperFileLetters(TextView(typedFileName).substr(folderEnd + 1));
    if (asTyped != names.front()) names.push_back(std::move(asTyped));
  }
  return names;
}

Text fileBeside(TextView path, TextView folderSeparators, TextView name) {
  size_t folderEnd = path.find_last_of(folderSeparators);
  const bool drives = folderSeparators.find('\\') != TextView::npos;
  if (folderEnd == TextView::npos && drives && path.size() >= 2 && path[1] == ':') folderEnd = 1;
  if (folderEnd == TextView::npos) return Text(name);
  return Text(path.substr(0, folderEnd + 1)) + Text(name);
}

}  // namespace skymarks

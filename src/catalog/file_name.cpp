// SPDX-License-Identifier: MIT
#include "catalog/file_name.h"

#include <optional>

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

namespace {

// True when `name` ends in ".VNX", in any letter case.
bool endsInExtension(TextView name) {
  const TextView extension = catalogExtension;
  return name.size() >= extension.size() && upperFileLetters(name.substr(name.size() - extension.size())) == extension;
}

// The name within one pair of quotes (' or ") that it stands in, blanks after
// the closing one allowed, as a terminal pastes a file dropped on it; none
// when it stands in none.
std::optional<TextView> withinQuotes(TextView name) {
  const size_t last = name.find_last_not_of(' ');
  if (last == TextView::npos || last == 0) return std::nullopt;
  const char quote = name.front();
  if ((quote != '\'' && quote != '"') || name[last] != quote) return std::nullopt;
  return name.substr(1, last - 1);
}

// The names to try for `name` itself, those that fit 255 characters appended
// to `names`.
void addNamesOf(TextView name, TextView folderSeparators, std::vector<Text>& names) {
  auto add = [&names](Text candidate) {
    if (candidate.size() > static_cast<size_t>(maxFileNameLength)) return;
    for (const Text& known : names) {
      if (known == candidate) return;
    }
    names.push_back(std::move(candidate));
  };
  const Text typedFileName = joinText(name, catalogExtension);
  add(upperFileLetters(typedFileName));
  // On a file system that tells letter cases apart, the folder part may only
  // exist as typed: keep it, and upper-case the file's own name alone.
  const size_t folderEnd = typedFileName.find_last_of(folderSeparators);
  if (folderEnd != Text::npos) {
    add(typedFileName.substr(0, folderEnd + 1) + upperFileLetters(TextView(typedFileName).substr(folderEnd + 1)));
  }
  // A name given with its extension, as a file dropped on a terminal is
  // pasted: the name as it is.
  if (endsInExtension(name)) add(Text(name));
}

}  // namespace

std::vector<Text> sourceFileNames(TextView typedName, TextView folderSeparators) {
  // Wildcards are never opened; nor is a NUL, since the system takes a name
  // up to its first NUL and would open some other file than the one typed.
  const TextView afterPrefix = typedName.substr(lengthOfLongPathPrefix(typedName, folderSeparators));
  if (afterPrefix.find_first_of(TextView("*?\0", 3)) != TextView::npos) throw Failure(failure::badFileName);

  std::vector<Text> names;
  addNamesOf(typedName, folderSeparators, names);
  // A name in quotes, as a terminal pastes a file dropped on it: the name
  // within them, once the name with them is not found.
  if (const std::optional<TextView> within = withinQuotes(typedName)) addNamesOf(*within, folderSeparators, names);
  // Cut to 255 characters, a name would name another file.
  if (names.empty()) throw Failure(failure::badFileName);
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

// SPDX-License-Identifier: MIT
// The system's text where it is bytes as given (POSIX, node): the arguments
// as argv holds them, a catalog's text as the answers give it. The Windows
// build has its own (windows/windows_text.cpp, windows_system.cpp) in place
// of this file.
#include "platform/system.h"

namespace skymarks {

std::vector<std::string> programArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

std::string manualHint() { return "man skymarks (the page skymarks.1 in share/man/man1)"; }

std::string catalogText(std::string_view text) { return std::string(text); }

std::string shownCatalogText(std::string_view bytes) { return std::string(bytes); }

}  // namespace skymarks

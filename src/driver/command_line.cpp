// SPDX-License-Identifier: MIT
#include "driver/command_line.h"

#include <string_view>

#include "failure.h"

#ifndef SKYMARKS_VERSION
#error "SKYMARKS_VERSION (the project's version) is set by the build"
#endif

namespace skymarks {

namespace {

// Without the '=', so that runArguments can tell its two forms apart; --equinoxes matches neither
// and is ignored.
constexpr std::string_view equinoxOption = "--equinox";

// The usage error of --equinox: what it takes, and what it was given.
Text equinoxUsageError(const std::optional<std::string_view>& given) {
  Text error = "skymarks: --equinox takes J2000, B1950, B1875, Jyyyy.y, Byyyy.y or a year from 1000 to 3000, ";
  // An empty value, as from "--equinox=", still counts as given and is quoted below if
  // parseEquinox refuses it.
  if (!given) return error + "and was given none\n";
  error += "not \"";
  // Control characters become '?', so a line feed or an escape sequence in the argument cannot
  // split the one-line message or act on the terminal. The cast keeps bytes from 0x80 up, as in
  // UTF-8 text, from comparing as negative where char is signed.
  for (const char c : *given) error += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
  return error + "\"\n";
}

}  // namespace

Text versionReply() { return Text("skymarks ") + SKYMARKS_VERSION + "\n"; }

Text helpReply() {
  return "Usage: skymarks [--equinox=EQ]\n"
         "       skymarks --help | --version\n"
         "Adds constellation names to an object catalog: copies NAME.VNX into\n"
         "NEW.VNX in the current directory, with the constellation of each\n"
         "object's position written into one of its name fields.\n"
         "The program asks for everything itself: the catalog's name, the field,\n"
         "abbreviation or full name, and which contents to overwrite. Answers can\n"
         "also come one per line through a pipe. Other arguments are ignored.\n"
         "\n"
         "--equinox=EQ, --equinox EQ\n"
         "    The positions are for the mean equator and equinox EQ: each is\n"
         "    precessed to B1875.0, the equinox of the constellation boundaries,\n"
         "    before it is looked up (IAU 1976 precession, Lieske et al. 1977).\n"
         "    EQ is J2000 (or J2000.0), B1950, B1875 (no precession), any Jyyyy.y\n"
         "    or Byyyy.y from 1000 to 3000, or a bare year: Besselian before\n"
         "    1984.0, Julian from 1984.0 on. Letters in either case. Without the\n"
         "    option the positions are taken as they stand, for B1875.0.\n"
         "    When to use it: if your catalog's positions are for J2000, as most\n"
         "    are today, use --equinox=J2000. Not modelled: the sub-arcsecond\n"
         "    difference between FK4 and FK5 positions, and proper motion.\n"
         "\n"
         "The manual: man skymarks (the page skymarks.1 in share/man/man1).\n";
}

// Looks at the first argument alone: in "--equinox=J2000 --help" the --help gets no reply here,
// and runArguments skips it.
std::optional<Text> commandLineReply(int argc, const char* const* argv) {
  if (argc < 2 || argv[1] == nullptr) return std::nullopt;
  const std::string_view first = argv[1];
  if (first == "--version") return versionReply();
  if (first == "--help") return helpReply();
  return std::nullopt;
}

int writeReply(Screen& output, Screen* errors, TextView reply) {
  try {
    output.write(reply);
    return 0;
  } catch (const Failure&) {
  }
  // A try of its own, so that a Failure while reporting still ends in status 1 instead of leaving
  // the function.
  try {
    if (errors != nullptr) errors->write(replyWriteError);
  } catch (const Failure&) {
  }
  return 1;
}

RunArguments runArguments(int argc, const char* const* argv) {
  RunArguments arguments;
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    const std::string_view argument = argv[i];
    std::optional<std::string_view> value;
    if (argument == equinoxOption) {
      // Takes the next argument whatever it looks like: in "--equinox --help" the value is
      // "--help". The ++i keeps the loop from reading it again as an argument.
      if (i + 1 < argc && argv[i + 1] != nullptr) value = argv[++i];
    } else if (argument.size() > equinoxOption.size() && argument.substr(0, equinoxOption.size()) == equinoxOption &&
               argument[equinoxOption.size()] == '=') {
      value = argument.substr(equinoxOption.size() + 1);
    } else {
      continue;  // not an option of a run: ignored
    }
    const std::optional<Equinox> equinox = value ? parseEquinox(*value) : std::nullopt;
    if (!equinox) {
      // The first bad value ends the scan, and a good one after it does not mend it. An equinox
      // set by an earlier option remains in the result, so usageError has to be checked before
      // equinox is used.
      arguments.usageError = equinoxUsageError(value);
      return arguments;
    }
    arguments.equinox = *equinox;
  }
  return arguments;
}

}  // namespace skymarks

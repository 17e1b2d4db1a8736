// SPDX-License-Identifier: MIT
#include "driver/command_line.h"

#include <array>
#include <string_view>

#include "failure.h"

#ifndef SKYMARKS_VERSION
#error "SKYMARKS_VERSION (the project's version) is set by the build"
#endif

namespace skymarks {

namespace {

// Turns the arguments into one CommandLine. parseCommandLine walks them once from left to right,
// and the helpers note in a shared Reading what each one gives. Nothing is thrown for a bad
// argument: the first error is kept and the walk goes on, because a later --help or --version
// still beats it. The action is chosen after the walk, when the options can be judged together.
// The replies are built as whole texts, and writeReply turns the success or failure of sending one
// into an exit status.
constexpr std::string_view outputOption = "output";
constexpr std::string_view helpPointer = " (see skymarks --help)\n";

// The dashes a copy from a web page or a document brings in place of "-", in
// UTF-8: hyphen, non-breaking hyphen, figure dash, en and em dash, horizontal
// bar, minus sign, small and full-width hyphen-minus, soft hyphen.
constexpr std::array<std::string_view, 10> lookAlikeDashes = {
    "\xE2\x80\x90", "\xE2\x80\x91", "\xE2\x80\x92", "\xE2\x80\x93", "\xE2\x80\x94",
    "\xE2\x80\x95", "\xE2\x88\x92", "\xEF\xB9\xA3", "\xEF\xBC\x8D", "\xC2\xAD",
};

// Compares bytes, not characters. substr stops at the argument's end, so an argument shorter than
// a dash, or an empty one, compares unequal instead of reading past its end.
bool beginsWithLookAlikeDash(std::string_view argument) {
  for (const std::string_view dash : lookAlikeDashes)
    if (argument.substr(0, dash.size()) == dash) return true;
  return false;
}

// An argument as a message shows it: within double quotes, each control
// character a "?", so that the message stays one line.
Text quoted(std::string_view argument) {
  Text shown = "\"";
  // The cast matters where char is signed: the UTF-8 byte 0xE2 would be -30 there, below 0x20, and
  // every accented file name would be shown as question marks.
  for (const char c : argument) shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
  return shown + "\"";
}

// The name must match whole, in its exact letters. "output" is tested apart because its value
// belongs to the request itself, not to the run options that setOption fills.
bool takesValue(std::string_view name) { return isOptionName(name) || name == outputOption; }

// What has been gathered so far. An error and a reply can both be present, and the end of
// parseCommandLine decides between them.
struct Reading {
  CommandLine line;
  std::optional<ProgramAction> reply;  // help or version, the first given
  std::optional<Text> error;           // the first usage error
  // Decides between the dialog and the options' run. --equinox leaves it false, since the dialog
  // takes an equinox too.
  bool answerOptions = false;          // an option of the run without the dialog
  bool equinoxGiven = false;

  void fail(Text message) {
    // Later errors are dropped, so with "--field=9 --bogus" the message is about the 9.
    if (!error) error = std::move(message);
  }
};

// Stores a value as soon as it is read, so a later one for the same option replaces it. A bad
// value leaves its error behind even when a good one follows.
void takeValue(Reading& reading, std::string_view name, std::string_view value) {
  if (name == outputOption) {
    // An empty path is refused here; for the other options an empty value is left to setOption,
    // and an empty prefix can be judged later by checkOptions.
    if (value.empty())
      return reading.fail("skymarks: --output takes a file's path, or - for standard output, not \"\"" +
                          Text(helpPointer));
    reading.line.request.output = Text(value);
    reading.answerOptions = true;
    return;
  }
  const std::optional<OptionProblem> problem = setOption(reading.line.request.options, name, value);
  // The problem's text is the middle of the sentence: for "9" as the field the line becomes:
  // skymarks: --field takes a field from 1 to 5, not "9" (see skymarks --help).
  if (problem)
    return reading.fail("skymarks: --" + problem->option + " " + problem->problem + ", not " + quoted(value) +
                        Text(helpPointer));
  if (name == optionName::equinox) {
    reading.equinoxGiven = true;
  } else {
    reading.answerOptions = true;
  }
}

// The first catalog is kept and a second is an error, unlike a repeated option, where the last one
// counts.
void takeOperand(Reading& reading, std::string_view argument) {
  if (argument.empty()) return reading.fail("skymarks: an empty argument names no catalog" + Text(helpPointer));
  if (reading.line.catalog) {
    return reading.fail("skymarks: one catalog at a time, not " + quoted(*reading.line.catalog) + " and " +
                        quoted(argument) + Text(helpPointer));
  }
  reading.line.catalog = Text(argument);
}

}  // namespace

// Text stands first so that + joins strings; two literals cannot be added.
Text versionReply() { return Text("skymarks ") + SKYMARKS_VERSION + "\n"; }

// Line breaks are set by hand, and a test holds each line of the default help to 79 columns.
// `manual` is inserted as it is, so a long one is not wrapped.
Text helpReply(TextView manual) {
  return "Usage: skymarks [--equinox=EQ] [CATALOG]\n"
         "       skymarks [--equinox=EQ] --field=N --write=abbreviation|name\n"
         "                [--overwrite=all|blank|prefix|suffix] [--prefix=TEXT]\n"
         "                [--output=FILE] [--summary] CATALOG\n"
         "       skymarks --help | --version\n"
         "Adds constellation names to an object catalog: copies NAME.VNX into\n"
         "NEW.VNX, with the constellation of each object's position written into\n"
         "one of its name fields.\n"
         "\n"
         "Without --field and --write the program asks for everything itself: the\n"
         "catalog's name (unless CATALOG gives it), the field, abbreviation or full\n"
         "name, and which contents to overwrite. Answers can also come one per line\n"
         "through a pipe. NEW.VNX is written in the current directory, or beside\n"
         "CATALOG when one is given.\n"
         "\n"
         "With them it asks nothing, and prints nothing when all goes well:\n"
         "  --field=N      the name field, 1 to 5\n"
         "  --write=abbreviation|name\n"
         "                 the 3-letter abbreviation or the 12-character name\n"
         "  --overwrite=RULE\n"
         "                 which contents may be overwritten (blank unless given):\n"
         "                 all; blank (blank fields only); prefix (blank fields and\n"
         "                 fields beginning with TEXT); suffix (blank fields, and the\n"
         "                 abbreviation in the last three columns of fields\n"
         "                 beginning with TEXT; abbreviations only)\n"
         "  --prefix=TEXT  the text of prefix and suffix, byte for byte\n"
         "  --output=FILE  write FILE instead of NEW.VNX beside the catalog; - is\n"
         "                 standard output, and the default when CATALOG is -\n"
         "  --summary      a table of what was done, on standard error\n"
         "CATALOG is a path used as given (no .VNX added, no letter changed); - is\n"
         "standard input. Every option's value is checked; given twice, the last\n"
         "one counts. -- ends the options.\n"
         "Exit status: 0 done (and every ending of the dialog's own); 1 a failure,\n"
         "told in one line on standard error (\"skymarks: FILE: line N: ...\"); 2 a\n"
         "usage error: nothing read or written. Ctrl+C at a question ends the\n"
         "program as the terminal's interrupt does (130 where SIGINT is ignored).\n"
         "\n"
         "Catalog lines end in CR LF, or in LF alone when the first 64 KiB hold an\n"
         "LF and no CR; NEW.VNX always has CR LF. A UTF-8 byte-order mark that\n"
         "begins the catalog is in no line, and begins NEW.VNX too.\n"
         "\n"
         "--equinox=EQ, --equinox EQ\n"
         "    The positions are for the mean equator and equinox EQ: each is\n"
         "    precessed to B1875.0, the equinox of the constellation boundaries,\n"
         "    before it is looked up (IAU 1976 precession, Lieske et al. 1977).\n"
         "    EQ is J2000 (or J2000.0), B1950, B1875 (no precession), any Jyyyy.y\n"
         "    or Byyyy.y from 1000 to 3000 (at most 20 digits after the point),\n"
         "    or a bare year: Besselian before 1984.0, Julian from 1984.0 on.\n"
         "    Letters in either case. Without the option the positions are taken\n"
         "    as they stand, for B1875.0.\n"
         "    When to use it: if your catalog's positions are for J2000, as most\n"
         "    are today, use --equinox=J2000. Not modelled: the sub-arcsecond\n"
         "    difference between FK4 and FK5 positions, and proper motion.\n"
         "\n"
         "The manual: " +
         Text(manual) + ".\n";
}

// Stops at argc or at a null pointer, whichever comes first. With argc 0 the loop does not start,
// so the result is empty.
std::vector<Text> argumentsOf(int argc, const char* const* argv) {
  std::vector<Text> arguments;
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

// The order of the tests in the loop is part of the rules: operands first, then the fixed words,
// then options with a value, and what is left is unknown.
CommandLine parseCommandLine(const std::vector<Text>& arguments) {
  Reading reading;
  bool optionsEnded = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // After "--" everything is an operand, even "--help" or a second "--". The empty test must
    // come before argument[0] is looked at.
    if (optionsEnded || argument == standardStreamName || (argument.empty() || argument[0] != '-')) {
      // Such a dash does not begin with the ASCII byte, so the argument would otherwise pass for a
      // catalog's name. After "--" it is accepted as one.
      if (!optionsEnded && beginsWithLookAlikeDash(argument)) {
        reading.fail("skymarks: " + quoted(argument) +
                     " begins with a dash that is not the ASCII hyphen-minus: type the option with -" +
                     Text(helpPointer));
        continue;
      }
      takeOperand(reading, argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (argument == "--help" || argument == "-h" || argument == "--version") {
      if (!reading.reply) reading.reply = argument == "--version" ? ProgramAction::version : ProgramAction::help;
      continue;
    }
    if (argument == "--summary") {
      reading.line.summary = true;
      reading.answerOptions = true;
      continue;
    }
    // An argument with a single dash, such as -equinox=J2000, skips this block and ends as an
    // unknown option.
    if (argument.substr(0, 2) == "--") {
      const std::string_view body = argument.substr(2);
      const size_t equals = body.find('=');
      // Splits at the first "=", so --prefix=a=b has the value "a=b". Without one, equals is npos
      // and the name is the whole body.
      const std::string_view name = body.substr(0, equals);
      if (takesValue(name)) {
        if (equals != std::string_view::npos) {
          takeValue(reading, name, body.substr(equals + 1));
        } else if (i + 1 < arguments.size()) {
          // Takes the next argument whatever it looks like and moves i past it: in "--equinox
          // --help" the second word is a value, not a request for help.
          takeValue(reading, name, arguments[++i]);
        } else {
          reading.fail("skymarks: --" + Text(name) + " needs a value" + Text(helpPointer));
        }
        continue;
      }
    }
    reading.fail("skymarks: unknown option " + quoted(argument) + Text(helpPointer));
  }

  CommandLine& line = reading.line;
  // Comes before the error test, so --version answers even beside --field=9 and an unknown option.
  if (reading.reply) {
    line.action = *reading.reply;
    return line;
  }
  // The options are judged together only when each was good by itself; otherwise a missing-option
  // message could hide the real mistake. A missing catalog is told first.
  if (!reading.error && reading.answerOptions) {
    if (!line.catalog) {
      reading.fail("skymarks: no catalog: give its path, or - for standard input" + Text(helpPointer));
    } else if (const std::optional<OptionProblem> problem = checkOptions(line.request.options)) {
      reading.fail("skymarks: --" + problem->option + " " + problem->problem + Text(helpPointer));
    }
  }
  // Must follow the block above, which can add an error of its own.
  if (reading.error) {
    line.action = ProgramAction::usageError;
    line.usageError = *reading.error;
    return line;
  }
  if (reading.answerOptions) {
    line.action = ProgramAction::optionsRun;
    // The catalog is present here: without one, the check above would have ended in a usage error.
    line.request.catalog = *line.catalog;
  } else {
    line.action = ProgramAction::dialog;
  }
  return line;
}

// Bytes already sent before a failure stay sent; the status tells the caller that the reply is
// incomplete.
int writeReply(Screen& output, Screen* errors, TextView reply) {
  try {
    output.write(reply);
    return 0;
  } catch (const Failure&) {
  }
  // A try of its own, so that a failing error screen changes nothing: the status is still 1 and no
  // Failure leaves the function.
  try {
    if (errors != nullptr) errors->write(replyWriteError);
  } catch (const Failure&) {
  }
  return 1;
}

}  // namespace skymarks

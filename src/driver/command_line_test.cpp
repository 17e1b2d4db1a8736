// SPDX-License-Identifier: MIT
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "scripted_system.h"

namespace skymarks {
namespace {

// Checks the reading of arguments, the replies and the writing of a reply. Most tests are tables:
// each row's arguments go through parse, which makes Texts of them as argumentsOf would, and the
// resulting CommandLine is compared with the row. The row's arguments, made readable by shown,
// label a mismatch in most of them. Error messages are compared whole, so a change of wording in
// the parser or in the option checks must be made here too. The writing test uses scripted screens
// that can fail after a set number of bytes.
CommandLine parse(const std::vector<const char*>& arguments) {
  return parseCommandLine(std::vector<Text>(arguments.begin(), arguments.end()));
}

// The brackets make blanks and empty arguments visible: "a b" and "" come out as [a b] [], while
// an empty list is (none).
std::string shown(const std::vector<const char*>& arguments) {
  std::string all;
  for (const char* a : arguments) all += std::string(all.empty() ? "" : " ") + "[" + a + "]";
  return all.empty() ? "(none)" : all;
}

// Pins that a reply wins over usage errors on either side of it: a value out of range, an unknown
// option and a second catalog are all passed over.
TEST(CommandLine, HelpAndVersionCountWhereverTheyStand) {
  const struct {
    std::vector<const char*> arguments;
    ProgramAction action;
  } cases[] = {
      {{"--version"}, ProgramAction::version},
      {{"--help"}, ProgramAction::help},
      {{"-h"}, ProgramAction::help},
      // The first of them counts, and what else stands there does not matter.
      {{"--version", "--help"}, ProgramAction::version},
      {{"-h", "--version"}, ProgramAction::help},
      {{"SAMPLE", "--help"}, ProgramAction::help},
      {{"--field=9", "--bogus", "--version"}, ProgramAction::version},
      {{"a", "b", "--help"}, ProgramAction::help},
  };
  for (const auto& c : cases) EXPECT_EQ(parse(c.arguments).action, c.action) << shown(c.arguments);
}

// Each row expects one exact line, which also pins which error is told when several could be. In
// the row with --field=9 followed by --field=1 the good value does not remove the error.
TEST(CommandLine, WhatItDoesNotUnderstandIsAUsageError) {
  // Written out again because helpPointer is in an unnamed namespace of the other source file; the
  // two must stay equal.
  const std::string help = " (see skymarks --help)\n";
  // In the rows with copied dashes the literals are split after the last escape. A hex escape
  // takes in every hex digit that follows, so the "e" of equinox or the "f" of field would
  // otherwise become part of it.
  const struct {
    std::vector<const char*> arguments;
    std::string error;
  } cases[] = {
      // Misspelt, in another letter case, with one dash, shortened, another
      // separator, or some other program's.
      {{"--Equinox=J2000"}, "skymarks: unknown option \"--Equinox=J2000\"" + help},
      {{"-equinox=J2000"}, "skymarks: unknown option \"-equinox=J2000\"" + help},
      {{"--eq=J2000"}, "skymarks: unknown option \"--eq=J2000\"" + help},
      {{"--equinox:J2000"}, "skymarks: unknown option \"--equinox:J2000\"" + help},
      {{"--Help"}, "skymarks: unknown option \"--Help\"" + help},
      {{"--version=1"}, "skymarks: unknown option \"--version=1\"" + help},
      {{"-V"}, "skymarks: unknown option \"-V\"" + help},
      {{"--summary=yes", "--field=1", "--write=name", "C"}, "skymarks: unknown option \"--summary=yes\"" + help},
      {{"SAMPLE", "-x"}, "skymarks: unknown option \"-x\"" + help},
      {{"--bad\nline"}, "skymarks: unknown option \"--bad?line\"" + help},
      // A dash copied from a document: hyphen U+2010, full-width U+FF0D.
      {{"\xE2\x80\x90\xE2\x80\x90"
        "equinox=J2000"},
       "skymarks: \"\xE2\x80\x90\xE2\x80\x90"
       "equinox=J2000\" begins with a dash that is not the ASCII hyphen-minus: "
       "type the option with -" +
           help},
      {{"\xEF\xBC\x8D\xEF\xBC\x8D"
        "field=1"},
       "skymarks: \"\xEF\xBC\x8D\xEF\xBC\x8D"
       "field=1\" begins with a dash that is not the ASCII hyphen-minus: "
       "type the option with -" +
           help},
      // Catalogs: none that is empty, one at a time.
      {{""}, "skymarks: an empty argument names no catalog" + help},
      {{"A.VNX", "B.VNX"}, "skymarks: one catalog at a time, not \"A.VNX\" and \"B.VNX\"" + help},
      // Values out of range, checked wherever they stand.
      {{"--field=9", "--write=name", "C"}, "skymarks: --field takes a field from 1 to 5, not \"9\"" + help},
      {{"--field=0", "--write=name", "C"}, "skymarks: --field takes a field from 1 to 5, not \"0\"" + help},
      {{"--field=3.0", "--write=name", "C"}, "skymarks: --field takes a field from 1 to 5, not \"3.0\"" + help},
      {{"--field=9", "--field=1", "--write=name", "C"},
       "skymarks: --field takes a field from 1 to 5, not \"9\"" + help},
      {{"--field=1", "--write=x", "C"}, "skymarks: --write takes abbreviation or name, not \"x\"" + help},
      {{"--field=1", "--write=name", "--overwrite=", "C"},
       "skymarks: --overwrite takes all, blank, prefix or suffix, not \"\"" + help},
      {{"--output=", "--field=1", "--write=name", "C"},
       "skymarks: --output takes a file's path, or - for standard output, not \"\"" + help},
      {{"--field"}, "skymarks: --field needs a value" + help},
      // The options together.
      {{"--write=name", "C"}, "skymarks: --field is needed: which name field, 1 to 5" + help},
      {{"--field=2", "C"}, "skymarks: --write is needed: abbreviation or name" + help},
      {{"--field=2", "--write=name"}, "skymarks: no catalog: give its path, or - for standard input" + help},
      {{"--summary"}, "skymarks: no catalog: give its path, or - for standard input" + help},
      {{"--field=2", "--write=name", "--overwrite=suffix", "--prefix=UNK", "C"},
       "skymarks: --overwrite suffix places the abbreviation at a field's end: it needs abbreviation" + help},
      {{"--field=2", "--write=name", "--prefix=UNK", "C"},
       "skymarks: --prefix is only for overwrite prefix or suffix" + help},
      {{"--field=2", "--write=name", "--overwrite=prefix", "C"},
       "skymarks: --prefix is needed with overwrite prefix or suffix" + help},
      {{"--field=2", "--write=abbreviation", "--overwrite=suffix", "--prefix=", "C"},
       "skymarks: --prefix is empty and would match every field: to overwrite every field, use all" + help},
  };
  // EXPECT and not ASSERT, so one wrong row does not hide the results of those after it.
  for (const auto& c : cases) {
    const CommandLine got = parse(c.arguments);
    EXPECT_EQ(got.action, ProgramAction::usageError) << shown(c.arguments);
    EXPECT_EQ(got.usageError, c.error) << shown(c.arguments);
  }
}

// None of these rows holds an option that asks for the run without the dialog; --equinox does not
// count as one. The path with a blank and backslashes must come through unchanged, and "--" lets a
// name begin with a dash.
TEST(CommandLine, TheDialogAndItsCatalog) {
  const struct {
    std::vector<const char*> arguments;
    std::optional<Text> catalog;
  } cases[] = {
      {{}, std::nullopt},
      {{"SAMPLE.VNX"}, "SAMPLE.VNX"},
      {{"--equinox=J2000", "D:\\My Cats\\M31.VNX"}, "D:\\My Cats\\M31.VNX"},
      {{"-"}, "-"},
      {{"--", "-odd.VNX"}, "-odd.VNX"},
  };
  for (const auto& c : cases) {
    const CommandLine got = parse(c.arguments);
    EXPECT_EQ(got.action, ProgramAction::dialog) << shown(c.arguments);
    // Compares optionals, so a catalog that was not given differs from one given as an empty text.
    EXPECT_EQ(got.catalog, c.catalog) << shown(c.arguments);
  }
}

// Mixes both spellings, --NAME=VALUE and --NAME VALUE, in one call, then reads a second one with
// as little as a run needs to see the defaults.
TEST(CommandLine, TheRunWithoutTheDialog) {
  const CommandLine got = parse({"--field", "3", "--write=abbreviation", "--overwrite=suffix", "--prefix", " -UNK ",
                                 "--equinox=J2000", "--output=-", "--summary", "in/CAT.vnx"});
  // Stops here on a failure, since the request's fields mean little without this action; the
  // parser's own message tells why.
  ASSERT_EQ(got.action, ProgramAction::optionsRun) << got.usageError;
  EXPECT_EQ(got.request.catalog, "in/CAT.vnx");
  EXPECT_EQ(got.request.output, "-");
  EXPECT_TRUE(got.summary);
  const RunOptions& options = got.request.options;
  EXPECT_EQ(options.field, 3);
  EXPECT_EQ(options.write, WriteChoice::abbreviation);
  EXPECT_EQ(options.overwrite, OverwriteChoice::suffix);
  // The blanks at both ends must survive: the prefix is kept byte for byte.
  EXPECT_EQ(options.prefix, " -UNK ");
  // The name is the full form, not the text typed: J2000 has become J2000.0.
  EXPECT_EQ(options.equinox.name, "J2000.0");

  // "-" by itself is an operand, not an option, so it stands as the catalog.
  const CommandLine fromInput = parse({"--field=1", "--write=name", "-"});
  ASSERT_EQ(fromInput.action, ProgramAction::optionsRun);
  EXPECT_EQ(fromInput.request.catalog, "-");
  // The parser leaves the output unset even when the catalog is standard input; it does not fill
  // in "-" itself.
  EXPECT_FALSE(fromInput.request.output.has_value());
  EXPECT_EQ(fromInput.request.options.overwrite, OverwriteChoice::blank);
  EXPECT_FALSE(fromInput.summary);
}

// The expected names show how the typed forms are made uniform: a small letter becomes a capital,
// a missing ".0" is added, and a bare 1990.5 gets a J because it is not before 1984.0. The ten
// digits of J2000.0000000001 must not be rounded away.
TEST(CommandLine, TheEquinoxOfARun) {
  const struct {
    std::vector<const char*> arguments;
    const char* equinox;  // its name
  } cases[] = {
      {{}, "B1875.0"},
      {{"--equinox=J2000"}, "J2000.0"},
      {{"--equinox", "j2000.0"}, "J2000.0"},
      {{"--equinox=b1950"}, "B1950.0"},
      {{"--equinox", "1990.5"}, "J1990.5"},
      {{"--equinox=B1875"}, "B1875.0"},
      {{"SAMPLE", "--equinox=J2050"}, "J2050.0"},
      {{"--equinox=J2000.0000000001"}, "J2000.0000000001"},
      // Every value is checked, and the last one counts.
      {{"--equinox=B1950", "--equinox", "J2000"}, "J2000.0"},
  };
  for (const auto& c : cases) {
    const CommandLine got = parse(c.arguments);
    // --equinox must not start the options' run, which would then complain of a missing catalog.
    EXPECT_EQ(got.action, ProgramAction::dialog) << got.usageError;
    EXPECT_EQ(got.request.options.equinox.name, c.equinox) << shown(c.arguments);
  }
}

// Tells two cases apart: "--equinox=" has a value, an empty one, and is refused as such, while
// "--equinox" at the end of the line has none. J3000.5 and 0999 lie just outside the two ends of
// the range.
TEST(CommandLine, ABadEquinoxIsAUsageError) {
  const std::string forms =
      "skymarks: --equinox takes J2000, B1950, B1875, Jyyyy.y, Byyyy.y or a year from 1000 to 3000, ";
  const std::string help = " (see skymarks --help)\n";
  const struct {
    std::vector<const char*> arguments;
    std::string error;
  } cases[] = {
      {{"--equinox=X1875"}, forms + "not \"X1875\"" + help},
      {{"--equinox", "J3000.5"}, forms + "not \"J3000.5\"" + help},
      {{"--equinox=0999"}, forms + "not \"0999\"" + help},
      {{"--equinox="}, forms + "not \"\"" + help},
      {{"--equinox"}, "skymarks: --equinox needs a value" + help},
      {{"--equinox=J2000", "--equinox"}, "skymarks: --equinox needs a value" + help},
      // The option takes the next argument whatever it is.
      {{"--equinox", "--help"}, forms + "not \"--help\"" + help},
      // A bad one is an error even where a good one follows; control
      // characters keep the message on one line.
      {{"--equinox=J2\n000", "--equinox=J2000"}, forms + "not \"J2?000\"" + help},
  };
  for (const auto& c : cases) {
    const CommandLine got = parse(c.arguments);
    // Ends the test at the first row that is not a usage error, so later rows go untested until it
    // is mended.
    ASSERT_EQ(got.action, ProgramAction::usageError) << shown(c.arguments);
    EXPECT_EQ(got.usageError, c.error);
  }
}

// Looks for phrases, not lines, so the help can be wrapped anew without changing this test as long
// as the facts stay.
TEST(CommandLine, HelpTellsOfTheEquinox) {
  Text help = helpReply();
  // Line ends become blanks first; the next loop then joins a phrase broken over two lines. "as
  // most", a line end and an indent before "are today" end up as "as most are today".
  for (char& c : help)
    if (c == '\n') c = ' ';
  std::string words;  // the help with runs of blanks made one
  // Keeps a blank unless the last character kept is a blank too, so each run shrinks to one.
  for (const char c : help)
    if (c != ' ' || words.empty() || words.back() != ' ') words += c;
  for (const char* fact : {"--field=N",
                           "--write=abbreviation|name",
                           "--overwrite=all|blank|prefix|suffix",
                           "--prefix=TEXT",
                           "--output=FILE",
                           "--summary",
                           "- is standard input",
                           "Exit status",
                           "at most 20 digits after the point",
                           "LF alone",
                           "--equinox=EQ",
                           "J2000",
                           "B1950",
                           "B1875 (no precession)",
                           "Jyyyy.y",
                           "Byyyy.y",
                           "from 1000 to 3000",
                           "Besselian before 1984.0, Julian from 1984.0 on",
                           "IAU 1976",
                           "Lieske",
                           "if your catalog's positions are for J2000, as most are today, use --equinox=J2000",
                           "FK4 and FK5",
                           "proper motion"})
    EXPECT_NE(words.find(fact), std::string::npos) << fact;
}

TEST(CommandLine, NoArgumentVectorAtAll) {
  // A program started with an empty argument vector (argc 0) runs as usual.
  const char* const none[] = {nullptr};
  // The loop in argumentsOf starts at 1, so with argc 0 not even the null pointer is looked at.
  EXPECT_TRUE(argumentsOf(0, none).empty());
  const char* const two[] = {"skymarks", "A", nullptr};
  // The program's name is left out, and the closing null pointer is not counted in argc.
  EXPECT_EQ(argumentsOf(2, two), std::vector<Text>{"A"});
}

// Holds the version to digits and two points, and the help to lines that fit 80 columns with one
// to spare.
TEST(CommandLine, RepliesFitTheConsoleAndEndTheLine) {
  // "skymarks MAJOR.MINOR.PATCH" and the line end.
  const Text version = versionReply();
  // The word, its blank and the line end make 10 characters, so more than 10 means that some
  // number is there. It also keeps size() - 10 below from wrapping round.
  ASSERT_GT(version.size(), 10u);
  EXPECT_EQ(version.substr(0, 9), "skymarks ");
  EXPECT_EQ(version.back(), '\n');
  // For "skymarks 1.2.3" and its line end the size is 15, so 5 characters from position 9 are
  // taken: 1.2.3.
  const Text number = version.substr(9, version.size() - 10);
  EXPECT_EQ(std::count(number.begin(), number.end(), '.'), 2) << number;
  EXPECT_TRUE(std::all_of(number.begin(), number.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); }))
      << number;
  const Text help = helpReply();
  // Must come before back(), which is undefined for an empty text.
  ASSERT_FALSE(help.empty());
  EXPECT_EQ(help.back(), '\n');
  size_t start = 0;
  // end - start is a line's length in bytes without its line end. The help ends in a line end, so
  // the last line is measured as well; after it the search finds nothing and the loop stops.
  for (size_t end = help.find('\n'); end != Text::npos; start = end + 1, end = help.find('\n', start))
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
}

// A reply that cannot be written (a full disk, a closed output) is not a
// success: one line on standard error, and exit status 1.
TEST(CommandLine, AReplyThatCannotBeWrittenFails) {
  // The rows go from full success to both screens being unusable. In "cut short" the output takes
  // 4 bytes, so "skym" remains there and the status is still 1.
  struct Case {
    const char* what;
    std::optional<size_t> outputTakes;  // bytes the output takes before it fails
    bool errorsThere;
    int status;
    std::string output;
    std::string errors;
  } cases[] = {
      {"written", std::nullopt, true, 0, "skymarks 1\n", ""},
      {"nothing taken", 0, true, 1, "", replyWriteError},
      {"cut short", 4, true, 1, "skym", replyWriteError},
      {"and standard error gone too", 0, false, 1, "", ""},
  };
  for (const Case& c : cases) {
    // New screens for each row, so no transcript or byte limit carries over from the one before.
    ScriptedScreen output;
    output.failAfterBytes = c.outputTakes;
    ScriptedScreen errors;
    // A null pointer stands for a standard error that is not there; the errors transcript must
    // then stay empty, and the status alone tells of the failure.
    EXPECT_EQ(writeReply(output, c.errorsThere ? &errors : nullptr, "skymarks 1\n"), c.status) << c.what;
    EXPECT_EQ(output.transcript, c.output) << c.what;
    EXPECT_EQ(errors.transcript, c.errors) << c.what;
  }
}

}  // namespace
}  // namespace skymarks

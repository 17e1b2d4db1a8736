// SPDX-License-Identifier: MIT
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "scripted_system.h"

namespace skymarks {
namespace {

std::optional<Text> replyTo(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "skymarks");
  return commandLineReply(static_cast<int>(arguments.size()), arguments.data());
}

TEST(CommandLine, TheTwoOptionsGivenFirst) {
  EXPECT_EQ(replyTo({"--version"}), versionReply());
  EXPECT_EQ(replyTo({"--help"}), helpReply());
  // Only the first argument counts; what follows it is ignored.
  EXPECT_EQ(replyTo({"--version", "--help"}), versionReply());
  EXPECT_EQ(replyTo({"--help", "SAMPLE"}), helpReply());
}

TEST(CommandLine, EveryOtherArgumentRunsTheDialog) {
  const std::vector<std::vector<const char*>> ignored = {
      {},          {""},          {"SAMPLE"},      {"-h"},        {"-V"},         {"-v"},
      {"--Help"},  {"--VERSION"}, {"--version=1"}, {"--versions"}, {"--help "},   {"-help"},
      {"--"},      {"-"},         {"SAMPLE", "--version"},        {"x", "--help"},
  };
  for (const auto& arguments : ignored) {
    const auto reply = replyTo(arguments);
    EXPECT_FALSE(reply.has_value()) << (arguments.empty() ? "(none)" : arguments[0]);
  }
}

RunArguments runWith(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "skymarks");
  return runArguments(static_cast<int>(arguments.size()), arguments.data());
}

TEST(CommandLine, TheEquinoxOfARun) {
  const struct {
    std::vector<const char*> arguments;
    const char* equinox;  // its name
  } cases[] = {
      {{}, "B1875.0"},
      {{"SAMPLE", "--help"}, "B1875.0"},
      {{"--equinox=J2000"}, "J2000.0"},
      {{"--equinox", "j2000.0"}, "J2000.0"},
      {{"--equinox=b1950"}, "B1950.0"},
      {{"--equinox", "1990.5"}, "J1990.5"},
      {{"--equinox=B1875"}, "B1875.0"},
      {{"SAMPLE", "--equinox=J2050"}, "J2050.0"},
      // The last one counts.
      {{"--equinox=B1950", "--equinox", "J2000"}, "J2000.0"},
      // Not this option: ignored as every other argument.
      {{"--EQUINOX=X"}, "B1875.0"},
      {{"--equinoxJ2000"}, "B1875.0"},
      {{"-equinox=X"}, "B1875.0"},
      {{"--equinox-J2000"}, "B1875.0"},
  };
  for (const auto& c : cases) {
    const RunArguments got = runWith(c.arguments);
    EXPECT_FALSE(got.usageError.has_value()) << *got.usageError;
    EXPECT_EQ(got.equinox.name, c.equinox) << (c.arguments.empty() ? "(none)" : c.arguments.back());
  }
}

TEST(CommandLine, ABadEquinoxIsAUsageError) {
  const std::string forms = "skymarks: --equinox takes J2000, B1950, B1875, Jyyyy.y, Byyyy.y or a year from 1000 to 3000, ";
  const struct {
    std::vector<const char*> arguments;
    std::string error;
  } cases[] = {
      {{"--equinox=X1875"}, forms + "not \"X1875\"\n"},
      {{"--equinox", "J3000.5"}, forms + "not \"J3000.5\"\n"},
      {{"--equinox=0999"}, forms + "not \"0999\"\n"},
      {{"--equinox="}, forms + "not \"\"\n"},
      {{"--equinox"}, forms + "and was given none\n"},
      {{"--equinox=J2000", "--equinox"}, forms + "and was given none\n"},
      // The option takes the next argument whatever it is.
      {{"--equinox", "--help"}, forms + "not \"--help\"\n"},
      // A bad one is an error even where a good one follows; control
      // characters keep the message on one line.
      {{"--equinox=J2\n000", "--equinox=J2000"}, forms + "not \"J2?000\"\n"},
  };
  for (const auto& c : cases) {
    const RunArguments got = runWith(c.arguments);
    ASSERT_TRUE(got.usageError.has_value()) << c.arguments.back();
    EXPECT_EQ(*got.usageError, c.error);
  }
}

TEST(CommandLine, HelpTellsOfTheEquinox) {
  Text help = helpReply();
  for (char& c : help)
    if (c == '\n') c = ' ';
  std::string words;  // the help with runs of blanks made one
  for (const char c : help)
    if (c != ' ' || words.empty() || words.back() != ' ') words += c;
  for (const char* fact : {"--equinox=EQ", "J2000", "B1950", "B1875 (no precession)", "Jyyyy.y", "Byyyy.y",
                           "from 1000 to 3000", "Besselian before 1984.0, Julian from 1984.0 on", "IAU 1976",
                           "Lieske", "if your catalog's positions are for J2000, as most are today, use --equinox=J2000",
                           "FK4 and FK5", "proper motion"})
    EXPECT_NE(words.find(fact), std::string::npos) << fact;
}

TEST(CommandLine, NoArgumentVectorAtAll) {
  // A program started with an empty argument vector (argc 0) runs as usual.
  const char* const none[] = {nullptr};
  EXPECT_FALSE(commandLineReply(0, none).has_value());
  EXPECT_FALSE(runArguments(0, none).usageError.has_value());
}

TEST(CommandLine, RepliesFitTheConsoleAndEndTheLine) {
  // "skymarks MAJOR.MINOR.PATCH" and the line end.
  const Text version = versionReply();
  ASSERT_GT(version.size(), 10u);
  EXPECT_EQ(version.substr(0, 9), "skymarks ");
  EXPECT_EQ(version.back(), '\n');
  const Text number = version.substr(9, version.size() - 10);
  EXPECT_EQ(std::count(number.begin(), number.end(), '.'), 2) << number;
  EXPECT_TRUE(std::all_of(number.begin(), number.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); }))
      << number;
  const Text help = helpReply();
  ASSERT_FALSE(help.empty());
  EXPECT_EQ(help.back(), '\n');
  size_t start = 0;
  for (size_t end = help.find('\n'); end != Text::npos; start = end + 1, end = help.find('\n', start))
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
}

// A reply that cannot be written (a full disk, a closed output) is not a
// success: one line on standard error, and exit status 1.
TEST(CommandLine, AReplyThatCannotBeWrittenFails) {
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
    ScriptedScreen output;
    output.failAfterBytes = c.outputTakes;
    ScriptedScreen errors;
    EXPECT_EQ(writeReply(output, c.errorsThere ? &errors : nullptr, "skymarks 1\n"), c.status) << c.what;
    EXPECT_EQ(output.transcript, c.output) << c.what;
    EXPECT_EQ(errors.transcript, c.errors) << c.what;
  }
}

}  // namespace
}  // namespace skymarks

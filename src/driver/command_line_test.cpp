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

TEST(CommandLine, NoArgumentVectorAtAll) {
  // A program started with an empty argument vector (argc 0) runs as usual.
  const char* const none[] = {nullptr};
  EXPECT_FALSE(commandLineReply(0, none).has_value());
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

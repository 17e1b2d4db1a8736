// SPDX-License-Identifier: MIT
#include "driver/option_dialog.h"

#include <gtest/gtest.h>

#include <memory>

#include "failure.h"
#include "scripted_system.h"

namespace skymarks {
namespace {

// Runs askOptions on queued answers and checks both the options it gives and the exact text left
// on the screen. Each test goes through ask, which takes the console back when the screen, the
// beeps or the unused answers matter. Answers have to be queued in the order of the questions:
// field, width, overwrite all, prefix, and suffix only for width 3. "Y" at the third question is
// the shortest way to the end, so tests of the first two answers finish with it.
const std::string fieldPrompt = "ADD CONSTELLATION TO WHICH NAME FIELD? (1-5) > ";
const std::string widthPrompt = "USE 3-CHAR ABBREVIATIONS OR FULL NAME? (3/F) > ";
// What overwritePrefix holds when only blank fields may be overwritten: one whole field of blanks,
// twelve being also the step between field columns (1, 13, 25).
const std::string twelveBlanks(12, ' ');

// Runs the dialog on `typed`; the console, with its screen, stays in `console`.
ConversionOptions ask(std::deque<std::string> typed, std::unique_ptr<ScriptedConsole>* console = nullptr) {
  auto scripted = std::make_unique<ScriptedConsole>(std::move(typed));
  ConversionOptions options = askOptions(*scripted);
  // Reached only when the dialog returns. After a Failure the caller's pointer is left as it was,
  // so there is no screen to look at.
  if (console) *console = std::move(scripted);
  return options;
}

// The column is 12 * (field - 1) + 1, so field 4 starts at 37. The echo is the answer after the
// answer rule (leading blanks, quotes and anything from a comma on are gone), not the number:
// "3E0" stays "3E0". "2.0000001" selects field 2 because the nearest 32-bit float is exactly 2.
TEST(OptionDialog, FieldAnswersThatSelectAField) {
  struct Case {
    const char* typed;
    int column;
    const char* echoed;  // fieldNumberText
  } cases[] = {
      {"1", 1, "1"},      {"2", 13, "2"},
      {"3", 25, "3"},     {"4", 37, "4"},
      {"5", 49, "5"},     {"03", 25, "03"},
      {"3.0", 25, "3.0"}, {"+3", 25, "+3"},
      {"3E0", 25, "3E0"}, {"3 ", 25, "3 "},
      {"  3", 25, "3"},   {"3abc", 25, "3abc"},
      {"3,4", 25, "3"},   {"2.0000001", 13, "2.0000001"},
      {"\"4\"", 37, "4"}, {"&H5", 49, "&H5"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<ScriptedConsole> console;
    const ConversionOptions options = ask({c.typed, "3", "Y"}, &console);
    EXPECT_EQ(options.fieldColumn, c.column) << c.typed;
    EXPECT_EQ(options.fieldNumberText, c.echoed) << c.typed;
    EXPECT_EQ(console->beeps(), 0) << c.typed;
    EXPECT_NE(console->screen().find("OVERWRITE ALL NON-BLANK ENTRIES IN NAME" + std::string(c.echoed) +
                                     "? (Y/N) > Y\n"),
              std::string::npos)
        << console->screen();
  }
}

// The value has to equal a field number after rounding to a float: 5.0001 is still distinct from 5
// there and is refused. 1E5000 is merely asked again, unlike 1E39 in the next test, which ends the
// dialog.
TEST(OptionDialog, OtherFieldAnswersBeepAndAskAgain) {
  for (const char* wrong : {"0", "6", "1.5", "-1", "abc", "", "1E5000", "-0", "5.0001", "&H10000"}) {
    std::unique_ptr<ScriptedConsole> console;
    // The wrong answer is given twice to show that the question repeats for as long as it has to,
    // not just once.
    const ConversionOptions options = ask({wrong, wrong, "2", "3", "Y"}, &console);
    EXPECT_EQ(options.fieldColumn, 13) << wrong;
    EXPECT_EQ(console->beeps(), 2) << wrong;
    // The question comes again at the start of the next line, with no message.
    const std::string once = fieldPrompt + wrong + "\n<BEEP>";
    // The 16 is two times the 7 characters of "\n<BEEP>" plus the 2 of the accepted "2\n".
    EXPECT_EQ(console->screen().substr(0, 3 * fieldPrompt.size() + 2 * std::string(wrong).size() + 16),
              once + once + fieldPrompt + "2\n")
        << wrong;
  }
}

// 1E39 is a valid double but lies above the largest float, about 3.4E38, so the conversion in
// askFieldNumber fails before any comparison with a field.
TEST(OptionDialog, FieldAnswerTooLargeForASingleFails) {
  try {
    ask({"1E39", "3", "Y"});
    FAIL() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number, failure::overflow);
  }
}

// Only the first character left after the answer rule counts: "30" is taken as 3, while "12", "x3"
// and an empty answer all mean the full name.
TEST(OptionDialog, WidthAnswers) {
  struct Case {
    const char* typed;
    int width;
  } cases[] = {{"3", 3}, {"30", 3}, {"3F", 3}, {" 3", 3}, {"F", 12}, {"f", 12}, {"12", 12}, {"x3", 12}, {"", 12}};
  for (const Case& c : cases) EXPECT_EQ(ask({"1", c.typed, "Y"}).nameWidth, c.width) << c.typed;
}

TEST(OptionDialog, YesIsAnAnswerBeginningWithY) {
  for (const char* yes : {"Y", "y", "yes", "Yes please", "\"y\"", "  y"}) {
    const ConversionOptions options = ask({"1", "F", yes});
    EXPECT_TRUE(options.overwritePrefix.empty()) << yes;
  }
  // Quotes keep the blank in "\" y\"", so its first character is not Y, and ",y" is empty because
  // the answer ends before the comma.
  for (const char* no : {"N", "n", "OK", "", "\" y\"", ",y"}) {
    // A no needs one more answer, for the prefix question; with "F" the dialog ends there, since
    // the suffix question belongs to abbreviations.
    const ConversionOptions options = ask({"1", "F", no, "N"});
    EXPECT_EQ(options.overwritePrefix, twelveBlanks) << no;
  }
}

// The five ways through the dialog: what they set and the line they print.
TEST(OptionDialog, OutcomePaths) {
  // The transcript starts after the width question because the first two lines are the same in
  // form for each case and are put together in the loop.
  struct Case {
    std::deque<std::string> typed;
    int width;
    std::string overwritePrefix, suffixPrefix, transcriptAfterWidth;
  } cases[] = {
      {{"3", "F", "Y"},
       12,
       "",
       "",
       "OVERWRITE ALL NON-BLANK ENTRIES IN NAME3? (Y/N) > Y\n"
       "WILL OVERWRITE PREVIOUSLY EXISTING VALUES IN NAME3\n"},
      {{"3", "3", "N", "Y", "NGC"},
       3,
       "NGC",
       "",
       "OVERWRITE ALL NON-BLANK ENTRIES IN NAME3? (Y/N) > N\n"
       "OVERWRITE FIELDS BEGINNING WITH A CERTAIN STRING? (Y/N) > Y\n"
       "ENTER THAT STRING (Be Exact with Case, Spaces) > NGC\n"
       "WILL OVERWRITE FIELDS BEGINING WITH NGC\n"},
      {{"3", "3", "N", "N", "Y", "M "},
       3,
       twelveBlanks,
       "M ",
       "OVERWRITE ALL NON-BLANK ENTRIES IN NAME3? (Y/N) > N\n"
       "OVERWRITE FIELDS BEGINNING WITH A CERTAIN STRING? (Y/N) > N\n"
       "PLACE CONST ABBREVIATION AT END OF NAME BEGINNING WITH A CERTAIN STRING? (Y/N) > Y\n"
       "ENTER THAT STRING (Be Exact with Case, Spaces) > M \n"
       "WILL PLACE ABBREV AT END OF NAME BEGINNING WITH M \n"},
      {{"3", "3", "N", "N", "N"},
       3,
       twelveBlanks,
       "",
       "OVERWRITE ALL NON-BLANK ENTRIES IN NAME3? (Y/N) > N\n"
       "OVERWRITE FIELDS BEGINNING WITH A CERTAIN STRING? (Y/N) > N\n"
       "PLACE CONST ABBREVIATION AT END OF NAME BEGINNING WITH A CERTAIN STRING? (Y/N) > N\n"
       "WILL ONLY OVERWRITE BLANK FIELDS IN NAME3\n"},
      {{"3", "F", "N", "N"},
       12,
       twelveBlanks,
       "",
       "OVERWRITE ALL NON-BLANK ENTRIES IN NAME3? (Y/N) > N\n"
       "OVERWRITE FIELDS BEGINNING WITH A CERTAIN STRING? (Y/N) > N\n"
       "WILL ONLY OVERWRITE BLANK FIELDS IN NAME3\n"},
  };
  for (Case& c : cases) {
    std::unique_ptr<ScriptedConsole> console;
    const std::string first = c.typed[1];
    const ConversionOptions options = ask(c.typed, &console);
    EXPECT_EQ(options.fieldColumn, 25);
    EXPECT_EQ(options.nameWidth, c.width);
    EXPECT_EQ(options.overwritePrefix, c.overwritePrefix);
    EXPECT_EQ(options.suffixPrefix, c.suffixPrefix);
    EXPECT_EQ(console->screen(), fieldPrompt + "3\n" + widthPrompt + first + "\n" + c.transcriptAfterWidth);
    // An answer left over would mean that a question was skipped.
    EXPECT_EQ(console->typedLeft(), 0u);
  }
}

TEST(OptionDialog, PrefixAnswersFollowTheAnswerRule) {
  struct Case {
    const char* typed;
    const char* prefix;
  } cases[] = {
      {"", ""},                  // every field may then be overwritten
      {"   NGC", "NGC"},         // leading blanks dropped
      {"\"   NGC\"", "   NGC"},  // kept within quotes
      {"A,B", "A"},              // ends before the comma
      {"\"A,B\"", "A,B"},        // unless quoted
      {"\"open", "open"},        // an opening quote alone takes the rest
      {"x\"y", "x\"y"},          // a quote later on is ordinary
  };
  for (const Case& c : cases) {
    std::unique_ptr<ScriptedConsole> console;
    EXPECT_EQ(ask({"1", "F", "N", "Y", c.typed}, &console).overwritePrefix, c.prefix) << c.typed;
    EXPECT_NE(console->screen().find(std::string("WILL OVERWRITE FIELDS BEGINING WITH ") + c.prefix + "\n"),
              std::string::npos);
    // The same text by the suffix path, which needs width "3" and two refusals before its question
    // comes up.
    EXPECT_EQ(ask({"1", "3", "N", "N", "Y", c.typed}).suffixPrefix, c.prefix) << c.typed;
  }
}

TEST(OptionDialog, EndOfInputAtAnyQuestionFails) {
  const std::deque<std::string> whole = {"3", "3", "N", "N", "Y", "M"};
  // Stops one short of the full six answers, with which the dialog would complete instead of
  // failing.
  for (size_t given = 0; given < whole.size(); ++given) {
    std::deque<std::string> typed(whole.begin(), whole.begin() + static_cast<long>(given));
    try {
      ask(typed);
      FAIL() << "no failure after " << given << " answers";
    } catch (const Failure& f) {
      EXPECT_EQ(f.number, failure::keyboardEnded);
    }
  }
}

}  // namespace
}  // namespace skymarks

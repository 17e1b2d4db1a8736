// SPDX-License-Identifier: MIT
#include "driver/conversion_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failure.h"
#include "scripted_system.h"

namespace skymarks {

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RunEnding and outside the unnamed one below. The enumerators print as numbers: a run stopped by
// a break shows "how 3".
void PrintTo(const RunEnding& ending, std::ostream* out) {
  *out << "{how " << static_cast<int>(ending.how) << ", report " << static_cast<int>(ending.report) << ", failure "
       << ending.failureNumber << "}";
}

namespace {

const std::string banner =
    "Skymarks, Version 1 \n"
    "Utility to Add Constellation Names to existing catalogs for Vantrel\n"
    " (either 3 or 12 letters)\n";
// No line end here: the piped answer is shown on the same row, and its own "\n" ends that row.
const std::string namePrompt = "ENTER NAME OF EXISTING SOURCE CATALOG, WITHOUT EXTENSION > ";
// What the transcript gains between the catalog name and the completion when the answers are 1, F
// and Y. The last row comes from the run itself, once askOptions has returned.
const std::string dialog =
    "ADD CONSTELLATION TO WHICH NAME FIELD? (1-5) > 1\n"
    "USE 3-CHAR ABBREVIATIONS OR FULL NAME? (3/F) > F\n"
    "OVERWRITE ALL NON-BLANK ENTRIES IN NAME1? (Y/N) > Y\n"
    "WILL OVERWRITE PREVIOUSLY EXISTING VALUES IN NAME1\n"
    "Working......\n";
// The blank before the line end belongs to the message; transcripts are compared byte for byte.
const std::string complete = "CONVERSION COMPLETE - OUTPUT FILE IS 'NEW.VNX'. \n";
const std::string writeFailure = "UNABLE TO WRITE TO CATALOG NEW.VNX\n";

// A catalog line: field 1, then the position in columns 60-68 and 70-78.
std::string line(const std::string& field1, const std::string& ra, const std::string& dec) {
  std::string text = field1;
  // Pads or cuts field 1 to 59 columns, so that the position starts in column 60 whatever the
  // name.
  text.resize(59, ' ');
  // Right-aligns both numbers in nine columns with a blank in column 69: "6.6917" gets three
  // blanks and fills columns 63-68. Neither number may be longer than nine characters, since the
  // unsigned subtraction would wrap round to a huge count.
  return text + std::string(9 - ra.size(), ' ') + ra + " " + std::string(9 - dec.size(), ' ') + dec;
}

// 78 characters without a line end; the tests add CR LF, so that a line takes 80 bytes in the
// catalog. The read offsets further down rest on this.
const std::string sirius = line("Sirius", "6.6917", "-16.5461");
const std::string vega = line("Vega", "18.5961", "38.7311");
// Name field 1 is 12 columns wide: "CanisMajor" and two blanks replace it, and everything from
// column 13 on must come through unchanged.
const std::string sirius1 = "CanisMajor  " + sirius.substr(12);
const std::string vega1 = "Lyra        " + vega.substr(12);

// One run on scripted parts: MYCAT.VNX holds `catalog`; the answers are piped.
struct RunOnScript {
  ScriptedFileSystem files;
  ScriptedKeyboard keyboard;
  ScriptedScreen screen;
  ScriptedClock clock;

  RunOnScript(const std::string& catalog, const std::string& answers) {
    // The answers type "mycat" for this file. The run's messages repeat the name as typed, hence
    // "mycat.VNX" in the expected screens.
    files.files["MYCAT.VNX"].content = catalog;
    keyboard.piped = answers;
    // The clock and the files write to one list of events, which lets a test check the order of
    // closes and tones. These pointers lead into this same object, so a RunOnScript must not be
    // copied or moved once it is built.
    clock.events = &files.events;
    clock.transcript = &screen.transcript;
  }
  // There is no echo screen here; a test that needs one builds its own Console on the parts, as
  // the break cases do.
  RunEnding run(const Equinox& equinox = boundaryEquinox()) {
    Console console(keyboard, screen, nullptr, clock);
    return conversionRun(console, files, equinox);
  }
  // Throws when NEW.VNX was never created, so check outputExists() first where that can happen.
  const std::string& output() const { return files.files.at("NEW.VNX").content; }
  bool outputExists() const { return files.files.count("NEW.VNX") == 1; }
};

// In the order asked: catalog name, name field, full names, leave to overwrite. The first two take
// 8 bytes, a count the break test uses.
const std::string answers = "mycat\n1\nF\nY\n";

TEST(ConversionRun, CompletionInTheOrderOfTheRun) {
  RunOnScript run(sirius + "\r\n" + vega + "\r\n", answers);
  EXPECT_EQ(run.run(), RunEnding{RunEnd::completed});
  EXPECT_EQ(run.screen.transcript, banner + namePrompt + "mycat\n" + dialog + complete);
  EXPECT_EQ(run.output(), sirius1 + "\r\n" + vega1 + "\r\n");
  // The files close (source first) before the completion is told; the tone
  // starts with the message, then the end waits for it.
  EXPECT_EQ(run.files.events, (std::vector<std::string>{"read MYCAT.VNX", "write NEW.VNX", "empty NEW.VNX",
                                                        "close MYCAT.VNX", "close NEW.VNX", "tone", "wait for tone"}));
  // playTone rounds one clock tick to whole milliseconds by adding 500 microseconds and dividing
  // by 1000, so 55 stands for a tick of 54,500 to 55,499 microseconds.
  EXPECT_EQ(run.clock.tones, (std::vector<std::pair<int, int>>{{1000, 55}}));
}

// A catalog of another equinox: the transcript says so right after the
// banner, and each position is precessed to B1875.0 first. At its J2000.0
// position alpha Centauri lies in Circinus unless it is precessed.
TEST(ConversionRun, PositionsOfAnotherEquinoxArePrecessed) {
  const std::string rigilKent = line("Rigil Kent", "14.660136", "-60.83400");      // J2000.0
  // The same star with its coordinates for B1950.0: other numbers, yet after precession the same
  // constellation.
  const std::string rigilKent1950 = line("Rigil Kent", "14.603111", "-60.63028");  // B1950.0
  const struct {
    const char* equinox;
    const std::string& catalog;
    // Empty for B1875.0, where the name prompt follows the banner directly.
    std::string notice;
    std::string field1;
  } cases[] = {
      {"J2000", rigilKent, "POSITIONS FOR EQUINOX J2000.0 ARE PRECESSED TO B1875.0\n", "Centaurus   "},
      {"2000.0", rigilKent, "POSITIONS FOR EQUINOX J2000.0 ARE PRECESSED TO B1875.0\n", "Centaurus   "},
      {"b1950", rigilKent1950, "POSITIONS FOR EQUINOX B1950.0 ARE PRECESSED TO B1875.0\n", "Centaurus   "},
      {"B1875", rigilKent, "", "Circinus    "},
      {"1875", rigilKent, "", "Circinus    "},
  };
  for (const auto& c : cases) {
    RunOnScript run(c.catalog + "\r\n", answers);
    // Each spelling in the table must parse, as the result is dereferenced unchecked. "2000.0"
    // without a letter is taken as J2000.0, and "1875" as B1875.0.
    run.run(*parseEquinox(c.equinox));
    EXPECT_EQ(run.screen.transcript, banner + c.notice + namePrompt + "mycat\n" + dialog + complete) << c.equinox;
    // Precession serves the lookup only: the position in the written line is still the one the
    // catalog gave.
    EXPECT_EQ(run.output(), c.field1 + c.catalog.substr(12) + "\r\n") << c.equinox;
  }
}

TEST(ConversionRun, TheNoticeFitsTheConsole) {
  // The longest name an equinox has: 20 digits of fraction, each as given.
  const Equinox longest = *parseEquinox("B1875.00000000000000000001");
  EXPECT_EQ(precessionNotice(longest), "POSITIONS FOR EQUINOX B1875.00000000000000000001 ARE PRECESSED TO B1875.0");
  // The notice comes to 22 + 26 + 25 = 73 characters, so even the longest one stays within an
  // 80-column row.
  EXPECT_LT(precessionNotice(longest).size(), 80u);
}

TEST(ConversionRun, AnEmptyCatalogStillAsksEverything) {
  // The questions come before the first line is read, so the run learns that the catalog is empty
  // only in the loop. It then writes nothing and completes as usual, leaving NEW.VNX created but
  // empty.
  RunOnScript run("", answers);
  run.run();
  EXPECT_EQ(run.screen.transcript, banner + namePrompt + "mycat\n" + dialog + complete);
  EXPECT_EQ(run.output(), "");
}

// Each phase's failures print its report's message, and NEW.VNX holds what
// that phase leaves.
TEST(ConversionRun, EachFailurePrintsTheMessageOfItsPhase) {
  const std::string catalog = sirius + "\r\n" + vega + "\r\n" + sirius + "\r\n";
  const std::string head = banner + namePrompt + "mycat\n";
  constexpr FailureReport open = FailureReport::openFailure;
  constexpr FailureReport write = FailureReport::writeFailure;
  constexpr FailureReport read = FailureReport::readFailure;
  auto reported = [](FailureReport report, int number) { return RunEnding{RunEnd::reported, report, number}; };
  struct Case {
    const char* what;
    // Called after the constructor has set up the catalog and the answers, so it can replace
    // either.
    std::function<void(RunOnScript&)> arrange;
    std::string answers;
    std::string screen;
    std::optional<std::string> output;  // nothing: NEW.VNX never created
    // An empty list means that the events are not compared, not that there must be none.
    std::vector<std::string> events;
    RunEnding ending;
  } cases[] = {
      {"no such catalog",
       [](RunOnScript& r) { r.files.files.clear(); },
       answers,
       head + "<BEEP>UNABLE TO OPEN mycat.VNX\n",
       std::nullopt,
       {},
       reported(open, failure::fileNotFound)},
      {"a wildcard in the name",
       [](RunOnScript&) {},
       "my*\n",
       banner + namePrompt + "my*\n<BEEP>UNABLE TO OPEN my*.VNX\n",
       std::nullopt,
       {},
       reported(open, failure::badFileName)},
      {"a catalog that is no ordinary file",
       [](RunOnScript& r) { r.files.files["MYCAT.VNX"].ordinary = false; },
       answers,
       head + "<BEEP>UNABLE TO OPEN mycat.VNX\n",
       std::nullopt,
       {},
       reported(open, failure::fileAccess)},
      {"NEW.VNX read-only",
       [](RunOnScript& r) {
         // The old content must survive: the events hold no "empty NEW.VNX", so the refusal comes
         // before anything is cut off.
         r.files.files["NEW.VNX"] = {"old", true, false};
       },
       answers,
       head + writeFailure,
       "old",
       {"read MYCAT.VNX", "close MYCAT.VNX"},
       reported(write, failure::fileAccess)},
      {"NEW.VNX taken by another run",
       [](RunOnScript& r) {
         r.files.files["NEW.VNX"] = {"theirs", true, true, true};
       },
       answers,
       head + writeFailure,
       "theirs",
       {"read MYCAT.VNX", "close MYCAT.VNX"},
       reported(write, failure::fileAccess)},
      {"NEW.VNX is the catalog",
       [](RunOnScript& r) {
         r.files.files["MYCAT.VNX"].identity = 7;
         // Equal identities make the two names one file. NEW.VNX is opened for writing but never
         // emptied: the run must notice the match between those two steps, or it would destroy its
         // own source.
         r.files.files["NEW.VNX"] = {"same", true, true, false, 7};
       },
       answers,
       head + writeFailure,
       "same",
       {"read MYCAT.VNX", "write NEW.VNX", "close MYCAT.VNX"},
       reported(write, failure::fileAccess)},
      {"a field answer too large for 32 bits",
       [](RunOnScript&) {},
       "mycat\n1E39\n",
       head + "ADD CONSTELLATION TO WHICH NAME FIELD? (1-5) > 1E39\n" + writeFailure,
       "",
       {"read MYCAT.VNX", "write NEW.VNX", "empty NEW.VNX", "close NEW.VNX", "close MYCAT.VNX"},
       reported(write, failure::overflow)},
      {"the answers end in the dialog",
       [](RunOnScript&) {},
       "mycat\n1\n",
       head + "ADD CONSTELLATION TO WHICH NAME FIELD? (1-5) > 1\nUSE 3-CHAR ABBREVIATIONS OR FULL NAME? (3/F) > \n" +
           writeFailure,
       "",
       {"read MYCAT.VNX", "write NEW.VNX", "empty NEW.VNX", "close NEW.VNX", "close MYCAT.VNX"},
       reported(write, failure::keyboardEnded)},
      {"the file system fails reading line 2",
       [&](RunOnScript& r) { r.files.readFailsAt = sirius.size() + 5; },
       answers,
       head + dialog + "ERROR READING mycat.VNX\n",
       sirius1 + "\r\n",
       {"read MYCAT.VNX", "write NEW.VNX", "empty NEW.VNX", "close MYCAT.VNX", "close NEW.VNX"},
       reported(read, failure::fileIo)},
      {"no memory left reading line 2",
       [&](RunOnScript& r) {
         r.files.readFailsAt = sirius.size() + 5;
         // Only the failure number differs from the case before: inPhase gives an allocation
         // failure the same report as any other failure of its phase.
         r.files.readRunsOutOfMemory = true;
       },
       answers,
       head + dialog + "ERROR READING mycat.VNX\n",
       sirius1 + "\r\n",
       {"read MYCAT.VNX", "write NEW.VNX", "empty NEW.VNX", "close MYCAT.VNX", "close NEW.VNX"},
       reported(read, failure::outOfMemory)},
      {"line 3 longer than 32,750 characters",
       [&](RunOnScript& r) {
         r.files.files["MYCAT.VNX"].content = catalog.substr(0, catalog.size() - 2) + std::string(32750, 'x');
       },
       answers,
       head + dialog + "ERROR READING mycat.VNX\n",
       sirius1 + "\r\n" + vega1 + "\r\n",
       {"read MYCAT.VNX", "write NEW.VNX", "empty NEW.VNX", "close MYCAT.VNX", "close NEW.VNX"},
       reported(read, failure::lineTooLong)},
      {"a position too large for 32 bits in line 2",
       [&](RunOnScript& r) {
         // 1E39 is beyond the largest 32-bit floating-point number, about 3.4E38.
         r.files.files["MYCAT.VNX"].content = sirius + "\r\n" + line("Vega", "1E39", "38") + "\r\n";
       },
       answers,
       head + dialog + writeFailure,
       sirius1 + "\r\n",
       {"read MYCAT.VNX", "write NEW.VNX", "empty NEW.VNX", "close NEW.VNX", "close MYCAT.VNX"},
       reported(write, failure::overflow)},
      {"a position too large for 32 bits, then a line too long, in one batch",
       [&](RunOnScript& r) {
         r.files.files["MYCAT.VNX"].content =
             sirius + "\r\n" + line("Vega", "1E39", "38") + "\r\n" + std::string(32751, 'x') + "\r\n" + sirius + "\r\n";
       },
       answers,
       head + dialog + writeFailure,
       sirius1 + "\r\n",
       {"read MYCAT.VNX", "write NEW.VNX", "empty NEW.VNX", "close NEW.VNX", "close MYCAT.VNX"},
       reported(write, failure::overflow)},
      {"the disk fills up in line 2",
       [&](RunOnScript& r) { r.files.diskRoom = sirius1.size() + 2 + 10; },
       answers,
       head + dialog + writeFailure,
       sirius1 + "\r\n" + vega1.substr(0, 10),
       {"read MYCAT.VNX", "write NEW.VNX", "empty NEW.VNX", "close NEW.VNX", "close MYCAT.VNX"},
       reported(write, failure::diskFull)},
      // The ending closes both files before it tells of completion: a failing
      // close gives its file's message instead, and no tone.
      {"closing the catalog fails at the end",
       [](RunOnScript& r) { r.files.closeFails["MYCAT.VNX"] = failure::fileIo; },
       answers,
       head + dialog + "ERROR READING mycat.VNX\n",
       sirius1 + "\r\n" + vega1 + "\r\n" + sirius1 + "\r\n",
       {"read MYCAT.VNX", "write NEW.VNX", "empty NEW.VNX", "close MYCAT.VNX", "close NEW.VNX"},
       reported(read, failure::fileIo)},
      {"closing NEW.VNX fails at the end (a write deferred by the file system)",
       [](RunOnScript& r) { r.files.closeFails["NEW.VNX"] = failure::diskFull; },
       answers,
       head + dialog + writeFailure,
       sirius1 + "\r\n" + vega1 + "\r\n" + sirius1 + "\r\n",
       {"read MYCAT.VNX", "write NEW.VNX", "empty NEW.VNX", "close MYCAT.VNX", "close NEW.VNX"},
       reported(write, failure::diskFull)},
      {"closing NEW.VNX fails in the write-failure report",
       [&](RunOnScript& r) {
         // The full disk brings up the write-failure report, whose first action is to close
         // NEW.VNX. That close fails too, before the message is printed, so the screen shows only
         // the generic line, and the ending holds the number of the second failure beside the
         // report that was running.
         r.files.diskRoom = 0;
         r.files.closeFails["NEW.VNX"] = failure::fileIo;
       },
       answers,
       head + dialog + "Error 57\n",
       "",
       {"read MYCAT.VNX", "write NEW.VNX", "empty NEW.VNX", "close NEW.VNX", "close MYCAT.VNX"},
       RunEnding{RunEnd::genericFailure, write, failure::fileIo}},
      {"the answers end at the catalog name",
       [](RunOnScript&) {},
       "",
       banner + namePrompt + "\nError 24\n",
       std::nullopt,
       {},
       RunEnding{RunEnd::genericFailure, FailureReport::none, failure::keyboardEnded}},
  };
  for (const Case& c : cases) {
    RunOnScript run(catalog, c.answers);
    c.arrange(run);
    EXPECT_EQ(run.run(), c.ending) << c.what;
    EXPECT_EQ(run.screen.transcript, c.screen) << c.what;
    if (c.output) {
      // Must be an ASSERT: output() would throw if the file were not there. It leaves the whole
      // test, so the cases after it do not run.
      ASSERT_TRUE(run.outputExists()) << c.what;
      EXPECT_EQ(run.output(), *c.output) << c.what;
    } else {
      EXPECT_FALSE(run.outputExists()) << c.what;
    }
    if (!c.events.empty()) {
      EXPECT_EQ(run.files.events, c.events) << c.what;
    }
    // No failure sounds the completion tone.
    for (const auto& tone : run.clock.tones) EXPECT_NE(tone.first, 1000) << c.what;
    EXPECT_FALSE(run.clock.waitedForTone) << c.what;
  }
}

// However many lines came before, a failing line leaves every one of them in
// NEW.VNX, and nothing after it.
TEST(ConversionRun, EveryLineBeforeAFailureIsWritten) {
  // Chosen around the batch size of 32: index 31 is the last line of a full first batch, 32 the
  // first of the second and 64 the first of the third.
  for (const size_t failing : {0u, 1u, 2u, 31u, 32u, 33u, 64u, 100u}) {
    std::string catalog;
    std::string expected;
    // With 120 lines, good lines follow even the failure at index 100, and none of them may be
    // written.
    for (size_t i = 0; i < 120; ++i) {
      catalog += (i == failing ? line("Bad", "1E39", "0") : sirius) + "\r\n";
      if (i < failing) expected += sirius1 + "\r\n";
    }
    RunOnScript run(catalog, answers);
    run.run();
    EXPECT_EQ(run.output(), expected) << failing;
    EXPECT_EQ(run.files.linesWritten, static_cast<int>(failing)) << failing;
  }
  // No memory left for line 41, after 40 lines already read: all 40 are written.
  std::string catalog;
  std::string expected;
  for (size_t i = 0; i < 40; ++i) {
    catalog += sirius + "\r\n";
    expected += sirius1 + "\r\n";
  }
  // 32,750 characters are still allowed in a line, so only the lack of memory can stop this one.
  // Forty lines are more than one batch of 32, so the last of them arrive in a later batch than
  // the first.
  RunOnScript run(catalog + std::string(32750, 'x') + "\r\n", answers);
  run.files.readFailsAt = catalog.size() + 100;
  run.files.readRunsOutOfMemory = true;
  run.files.readBlockLimit = 64;
  run.run();
  EXPECT_EQ(run.output(), expected);
  EXPECT_NE(run.screen.transcript.find("ERROR READING mycat.VNX\n"), std::string::npos);
}

TEST(ConversionRun, ABreakEndsSilently) {
  {
    // At a question: nothing more is printed, every file is closed.
    RunOnScript run(sirius + "\r\n", answers);
    run.keyboard.breakAfterBytes = 8;  // "mycat\n1\n": at the width question
    run.run();
    // The last line end comes from endRowAfterBreak, because the prompt left the cursor inside a
    // row. Both promptAnswer and conversionRun call it for the same break; the second call finds
    // the cursor in the first column and adds nothing.
    EXPECT_EQ(run.screen.transcript, banner + namePrompt + "mycat\n" +
                                         "ADD CONSTELLATION TO WHICH NAME FIELD? (1-5) > 1\n" +
                                         "USE 3-CHAR ABBREVIATIONS OR FULL NAME? (3/F) > \n");
    EXPECT_EQ(run.output(), "");
    // A break closes the catalog first, whereas the write-failure report closes NEW.VNX first.
    EXPECT_EQ(run.files.events, (std::vector<std::string>{"read MYCAT.VNX", "write NEW.VNX", "empty NEW.VNX",
                                                          "close MYCAT.VNX", "close NEW.VNX"}));
  }
  {
    // During the loop: NEW.VNX is complete; the completion message and the
    // tone are left out.
    RunOnScript run(sirius + "\r\n" + vega + "\r\n", answers);
    // The loop never asks for breaks, so this one waits until the completion message. There
    // printItems acts on it before writing a byte, when both files are already closed.
    run.files.onRead = [&] { run.keyboard.breakNow = true; };
    run.run();
    EXPECT_EQ(run.screen.transcript, banner + namePrompt + "mycat\n" + dialog);
    EXPECT_EQ(run.output(), sirius1 + "\r\n" + vega1 + "\r\n");
    EXPECT_TRUE(run.clock.tones.empty());
    // Being the last event, the close also shows that no tone or wait came after it.
    EXPECT_EQ(run.files.events.back(), "close NEW.VNX");
  }
  // A Ctrl+C during the loop that the terminal showed as ^C at the start of
  // the row after "Working......": the row is ended, where the ^C stands. A
  // break sent by a process shows nothing and ends no row.
  struct Case {
    const char* what;
    bool screenIsTerminal;
    bool echoApart;  // the keys' terminal is not the screen
    bool shown;
    std::string screenAfter;
    std::string echoAfter;
  } cases[] = {
      {"on the screen", true, false, true, "\n", ""},
      {"on the keys' terminal, the screen a file", false, true, true, "", "\n"},
      {"not shown", true, false, false, "", ""},
      {"not shown, the screen a file", false, true, false, "", ""},
  };
  for (const Case& c : cases) {
    RunOnScript run(sirius + "\r\n", answers);
    run.screen.terminal = c.screenIsTerminal;
    ScriptedScreen echo;
    echo.terminal = true;
    run.files.onRead = [&] {
      run.keyboard.breakNow = true;
      run.keyboard.breakShown = c.shown;
    };
    // Where the echo is not apart it is the screen itself. "Working......" has left the cursor in
    // the first column, so only a shown ^C can call for a line end: through the cursor if the
    // screen is a terminal, else straight to the echo.
    Console console(run.keyboard, run.screen, c.echoApart ? &echo : &run.screen, run.clock);
    EXPECT_EQ(conversionRun(console, run.files), RunEnding{RunEnd::keyboardBreak}) << c.what;
    EXPECT_EQ(run.screen.transcript, banner + namePrompt + "mycat\n" + dialog + c.screenAfter) << c.what;
    EXPECT_EQ(echo.transcript, c.echoAfter) << c.what;
    EXPECT_EQ(run.output(), sirius1 + "\r\n") << c.what;
  }
}

}  // namespace
}  // namespace skymarks

// SPDX-License-Identifier: MIT
#include "driver/program.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "constellation/boundary_table.h"
#include "driver/command_line.h"
#include "driver/conversion_run.h"
#include "driver/options_run.h"
#include "failure.h"
#include "platform/terminal_sequences.h"

namespace skymarks {

namespace {

// Writes `text` to `errors` when there is one; a failure there has nowhere
// left to be told.
void tellErrors(Screen* errors, TextView text) {
  if (errors == nullptr) return;
  try {
    errors->write(text);
  } catch (const Failure&) {
  }
}

// The progress line on a terminal's standard error: from a second into the
// run, at most ten times a second, and erased at its end.
class ProgressLine final : public RunObserver {
 public:
  ProgressLine(Screen* errors, Clock& clock, Signals* signals, TextView catalog)
      : signals_(signals),
        errors_(errors != nullptr && errors->isTerminal() ? errors : nullptr),
        clock_(clock),
        catalog_(catalog),
        nextDraw_(clock.now() + std::chrono::seconds(1)) {}

  // True, to stop the run, once a signal has asked the program to end.
  bool checkpoint(const RunSummary& summary) override {
    if (signals_ != nullptr && signals_->caughtSignal() != 0) return true;
    if (errors_ == nullptr) return false;
    const Clock::TimePoint now = clock_.now();
    if (now < nextDraw_) return false;
    nextDraw_ = now + std::chrono::milliseconds(100);
    Text text = "skymarks: " + catalog_ + ": " + std::to_string(summary.linesRead) + " lines";
    const size_t room = static_cast<size_t>(std::max(1, errors_->width() - 1));
    if (text.size() > room) text.resize(room);
    // Blanks over what the last one showed beyond this one: no escape
    // sequence, so that a console that takes none shows it too.
    const size_t longer = shown_ > text.size() ? shown_ - text.size() : 0;
    try {
      errors_->write(Text(terminalSequence::toColumnOne) + text + Text(longer, ' ') +
                     Text(longer, terminalSequence::cursorBack));
      shown_ = text.size();
    } catch (const Failure&) {
      errors_ = nullptr;
    }
    return false;
  }

  void erase() {
    if (shown_ > 0) {
      tellErrors(errors_,
                 Text(terminalSequence::toColumnOne) + Text(shown_, ' ') + Text(terminalSequence::toColumnOne));
    }
    shown_ = 0;
  }

 private:
  Signals* signals_;
  Screen* errors_;
  Clock& clock_;
  Text catalog_;
  Clock::TimePoint nextDraw_;
  size_t shown_ = 0;  // the columns the progress line shows
};

// SIGINT, SIGTERM and SIGHUP stop the run where it is: the lines converted
// so far are written and the files closed, and then the program ends by the
// signal (what a read or a write it cut short raised is no failure to tell).
int runWithoutDialog(const CommandLine& line, System& system) {
  if (system.signals != nullptr) system.signals->catchEndingSignals();
  ProgressLine progress(system.errors, *system.clock, system.signals, catalogShownName(line.request.catalog));
  const OptionsRunEnding ending = optionsRun(*system.files, line.request, progress);
  progress.erase();
  if (system.signals != nullptr && system.signals->caughtSignal() != 0) {
    system.signals->endBy(system.signals->caughtSignal());
  }
  if (ending.how == OptionsRunEnding::How::failed) tellErrors(system.errors, ending.message);
  if (line.summary) {
    BoundaryTable table;
    loadBoundaryTable(table);
    tellErrors(system.errors, summaryTable(ending, table));
  }
  return ending.how == OptionsRunEnding::How::failed ? 1 : 0;
}

}  // namespace

int runProgram(const std::vector<Text>& arguments, System& system) {
  const CommandLine line = parseCommandLine(arguments);
  switch (line.action) {
    case ProgramAction::help:
      return writeReply(*system.screen, system.errors, helpReply(manualHint()));
    case ProgramAction::version:
      return writeReply(*system.screen, system.errors, versionReply());
    case ProgramAction::usageError:
      tellErrors(system.errors, line.usageError);
      return 2;
    case ProgramAction::optionsRun:
      return runWithoutDialog(line, system);
    case ProgramAction::dialog:
      break;
  }
  RunEnding ending;
  try {
    Console console(*system.keyboard, *system.screen, system.echo, *system.clock);
    ending = conversionRun(console, *system.files, line.request.options.equinox, line.catalog);
  } catch (...) {
    // Nothing is left to tell it to.
  }
  // A break ends the program as the terminal's interrupt key would have.
  if (ending.how == RunEnd::keyboardBreak && system.signals != nullptr) return system.signals->endAfterBreak();
  return 0;
}

}  // namespace skymarks

/*
 * Whatever is displayed passes through show, which appends it to the transcript and tracks the
 * 1-based column that decides line breaks; an answered prompt echoes its typed line and ends it,
 * leaving the column at 1.
 */
#include "scripted_console.h"

#include "driver/answer_item.h"
#include "driver/screen.h"
#include "text/failure.h"

namespace skymarks {

void ScriptedConsole::show(TextView text) {
  screen_.append(text);
  for (const char c : text) column_ = c == '\n' ? 1 : column_ + 1;
}

Text ScriptedConsole::promptAnswer(TextView prompt) {
  show(prompt);
  if (typed_.empty()) throw Failure(failure::keyboardEnded);
  // Cut before the echo, so the transcript shows what answerItem receives.
  std::string line = typed_.front().substr(0, maxAnswerLength);
  typed_.pop_front();
  show(line);
  endLine();
  return Text(answerItem(line));
}

void ScriptedConsole::printText(TextView item) {
  if (itemNeedsNewLine(column_, textLength(item))) endLine();
  show(item);
}

void ScriptedConsole::endLine() { show("\n"); }

void ScriptedConsole::warningBeep() {
  ++beeps_;
  screen_ += "<BEEP>";
}

void ScriptedConsole::playTone(int, int) { ++tones_; }

}  // namespace skymarks

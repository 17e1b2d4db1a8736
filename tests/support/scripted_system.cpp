// SPDX-License-Identifier: MIT
#include "scripted_system.h"

#include <algorithm>
#include <new>

#include "failure.h"
#include "text/utf8.h"

namespace skymarks {

namespace {

// Closing either kind of file: noted once, failing where the test says.
void closeScripted(ScriptedFileSystem& files, const std::string& name, bool& closed) {
  if (closed) return;
  // Set before the failure is thrown, so a second close neither notes another event nor throws
  // again.
  closed = true;
  files.events.push_back("close " + name);
  if (const auto f = files.closeFails.find(name); f != files.closeFails.end()) throw Failure(f->second);
}

// Holds only a name and a position and looks the content up at each read, so a test can change the
// file between reads. The file system has to outlive it.
class ScriptedInputFile final : public InputFile {
 public:
  ScriptedInputFile(ScriptedFileSystem& files, std::string name) : files_(files), name_(std::move(name)) {}
  size_t readBytes(char* buffer, size_t size) override {
    if (closed_) throw Failure(failure::fileNotOpen);
    // Runs before the content is looked up, so what the hook changes is seen by this very read.
    if (files_.onRead) files_.onRead();
    const std::string& content = files_.files.at(name_).content;
    // The inner min keeps the subtraction from wrapping round when the content has become shorter
    // than the position; the read then gives 0 bytes.
    size_t take = std::min(size, content.size() - std::min(position_, content.size()));
    if (files_.readBlockLimit > 0) take = std::min(take, files_.readBlockLimit);
    // The bytes before the failing offset are still delivered. With the failure at 10, a read of 5
    // from position 8 gives 2 bytes, and the next read throws if there is content beyond 10; a
    // file that ends at 10 just ends.
    if (files_.readFailsAt && position_ + take > *files_.readFailsAt) {
      if (position_ >= *files_.readFailsAt) {
        if (files_.readRunsOutOfMemory) throw std::bad_alloc();
        throw Failure(failure::fileIo);
      }
      take = *files_.readFailsAt - position_;
    }
    std::copy_n(content.data() + position_, take, buffer);
    position_ += take;
    return take;
  }
  FileIdentity identity() const override { return files_.identityOf(name_); }
  void close() override { closeScripted(files_, name_, closed_); }

 private:
  ScriptedFileSystem& files_;
  std::string name_;
  size_t position_ = 0;
  bool closed_ = false;
};

// Appends to the named file's content. Opening does not empty the file: old content stays until
// makeEmpty is called.
class ScriptedOutputFile final : public OutputFile {
 public:
  ScriptedOutputFile(ScriptedFileSystem& files, std::string name) : files_(files), name_(std::move(name)) {}
  FileIdentity identity() const override { return files_.identityOf(name_); }
  void makeEmpty() override {
    files_.events.push_back("empty " + name_);
    files_.files.at(name_).content.clear();
  }
  void writeLine(std::string_view text, std::string_view lineEnd) override {
    if (closed_) throw Failure(failure::fileNotOpen);
    // Counted over all output files of this file system, and before the failure test, so the
    // failing line counts too. Only the line with that number fails, and none of it is stored.
    ++files_.linesWritten;
    if (files_.writeFailsAtLine && files_.linesWritten == *files_.writeFailsAtLine) throw Failure(failure::fileIo);
    std::string bytes = std::string(text) + std::string(lineEnd);
    std::string& content = files_.files.at(name_).content;
    // A full disk keeps the part that fits: with room for 3 bytes, a line of 5 leaves its first 3
    // in the file. The room is then 0, so later lines that are not empty fail as well.
    if (files_.diskRoom && *files_.diskRoom < bytes.size()) {
      content += bytes.substr(0, *files_.diskRoom);
      files_.diskRoom = 0;
      throw Failure(failure::diskFull);
    }
    if (files_.diskRoom) *files_.diskRoom -= bytes.size();
    content += bytes;
  }
  void close() override { closeScripted(files_, name_, closed_); }

 private:
  ScriptedFileSystem& files_;
  std::string name_;
  bool closed_ = false;
};

}  // namespace

// The first number keeps the two kinds apart: 1 goes with an identity set by the test, shared by
// files with the same number, 2 with the file's place in the map. An unknown name throws from
// at().
FileIdentity ScriptedFileSystem::identityOf(const std::string& name) const {
  const File& file = files.at(name);
  if (file.identity != 0) return FileIdentity{1, static_cast<std::uint64_t>(file.identity)};
  return FileIdentity{2, static_cast<std::uint64_t>(std::distance(files.begin(), files.find(name)))};
}

std::unique_ptr<InputFile> ScriptedFileSystem::openForReading(const std::string& name) {
  // An injected failure comes before the lookup, so it also applies to a name that is not in the
  // map. The event is noted only once opening has succeeded.
  if (const auto f = openFails.find(name); f != openFails.end()) throw Failure(f->second);
  const auto file = files.find(name);
  if (file == files.end()) throw Failure(failure::fileNotFound);
  if (!file->second.ordinary) throw Failure(failure::fileAccess);
  events.push_back("read " + name);
  return std::make_unique<ScriptedInputFile>(*this, name);
}

std::unique_ptr<OutputFile> ScriptedFileSystem::openForWriting(const std::string& name) {
  if (const auto f = openFails.find(name); f != openFails.end()) throw Failure(f->second);
  auto file = files.find(name);
  // A missing file is created empty; its default flags let it pass the access check below.
  if (file == files.end()) file = files.emplace(name, File{}).first;
  if (!file->second.ordinary || !file->second.writable || file->second.takenByAnotherRun)
    throw Failure(failure::fileAccess);
  events.push_back("write " + name);
  return std::make_unique<ScriptedOutputFile>(*this, name);
}

Key ScriptedKeyboard::readKey() {
  // Tested before the queue, so a break wins over the end of input. With breakAfterKeys at 2, two
  // keys are given and the third call returns the break, as do later calls while breakNow stays
  // set.
  if (breakAfterKeys && keysRead == *breakAfterKeys) breakNow = true;
  if (breakNow) return Key{KeyKind::breakKey, 0};
  if (keys.empty()) throw Failure(failure::keyboardEnded);
  ++keysRead;
  const Key key = keys.front();
  keys.pop_front();
  return key;
}

size_t ScriptedKeyboard::readBytes(char* buffer, size_t size) {
  // The limit is looked at only between reads: a large block may run past it, and the break comes
  // with the next call. That call returns 0 as the end of input does; breakRequested tells the two
  // apart.
  if (breakAfterBytes && pipedRead >= *breakAfterBytes) breakNow = true;
  if (breakNow) return 0;
  const size_t take = std::min(size, piped.size() - pipedRead);
  std::copy_n(piped.data() + pipedRead, take, buffer);
  pipedRead += take;
  return take;
}

std::deque<Key> typedKeys(const std::string& text, bool enter) {
  std::deque<Key> keys;
  // The cast keeps bytes from 0x80 up from turning negative where char is signed. Each byte
  // becomes a key of its own.
  for (const char c : text) keys.push_back(Key{KeyKind::character, static_cast<unsigned char>(c)});
  if (enter) keys.push_back(Key{KeyKind::enter, 0});
  return keys;
}

std::deque<Key> typedUnicode(std::u32string_view text, bool enter) {
  std::deque<Key> keys;
  for (const char32_t c : text) {
    keys.push_back(c < 0x80 ? Key{KeyKind::character, static_cast<unsigned char>(c)} : Key{KeyKind::character, 0, c});
  }
  if (enter) keys.push_back(Key{KeyKind::enter, 0});
  return keys;
}

namespace {

// Where the cell of `column` (1-based) begins in a row's bytes: on a screen
// whose text is UTF-8 a well-formed sequence takes one cell.
size_t offsetOfColumn(const std::string& line, int column, bool utf8) {
  // For "x\xc3\xa9y" in UTF-8, column 3 begins at byte 3: one byte for x, two for the next cell. A
  // column past the end gives the size of the line.
  size_t at = 0;
  for (int c = 1; c < column && at < line.size(); ++c) {
    const size_t sequence = utf8 ? utf8SequenceAt(line, at) : 0;
    at += sequence > 0 ? sequence : 1;
  }
  return at;
}

int cellsOf(const std::string& line, bool utf8) {
  int cells = 0;
  // Steps through the bytes just as offsetOfColumn does; put needs the two to agree on what a cell
  // is.
  for (size_t at = 0; at < line.size(); ++cells) {
    const size_t sequence = utf8 ? utf8SequenceAt(line, at) : 0;
    at += sequence > 0 ? sequence : 1;
  }
  return cells;
}

}  // namespace

// Takes one cell's character, a single byte or a whole sequence, and never an empty view. Control
// characters are told by the first byte.
void ScriptedScreen::put(std::string_view character) {
  const char c = character.front();
  // Made narrower, a terminal keeps the cursor in its last column.
  if (column > columns) column = columns;
  if (c == '\n') {
    ++row;
    column = 1;
    pendingWrap = false;
  } else if (c == '\a') {
    return;
  } else if (c == '\b') {
    // One column back; from a pending wrap, back from the last column.
    pendingWrap = false;
    if (column > 1) --column;
  } else {
    // At 80 columns the 80th character leaves the cursor in column 80, and the 81st starts the
    // next row. A line end clears the pending wrap instead, so a full row followed by one moves
    // down one row, not two.
    if (pendingWrap) {
      ++row;
      column = 1;
      pendingWrap = false;
    }
    if (rows.size() <= static_cast<size_t>(row)) rows.resize(static_cast<size_t>(row) + 1);
    std::string& line = rows[static_cast<size_t>(row)];
    const int cells = cellsOf(line, utf8);
    // Blanks fill the row up to the cursor, so that the cell to replace exists: "ab" with the
    // cursor in column 5 gets three.
    if (cells < column) line.append(static_cast<size_t>(column - cells), ' ');
    const size_t at = offsetOfColumn(line, column, utf8);
    const size_t sequence = utf8 ? utf8SequenceAt(line, at) : 0;
    // Replaces a cell, not a byte: the old and new characters may differ in length without
    // disturbing the cells after them.
    line.replace(at, sequence > 0 ? sequence : 1, character);
    if (column == columns) {
      pendingWrap = true;
    } else {
      ++column;
    }
  }
  if (rows.size() <= static_cast<size_t>(row)) rows.resize(static_cast<size_t>(row) + 1);
}

void ScriptedScreen::write(std::string_view bytes) {
  ++writes;
  take(bytes);
}

void ScriptedScreen::show(const ScreenUpdate& update) {
  ++writes;
  size_t done = 0;
  // Each `before` is an offset from the start of the update's bytes, so the moves have to come in
  // ascending order. With "abcd" and a move before 2, "ab" is written, the cursor moves, then "cd"
  // follows.
  for (const ScreenUpdate::Move& move : update.moves) {
    take(std::string_view(update.bytes).substr(done, move.before - done));
    done = move.before;
    moveCursor(move.rowsUp, move.column);
  }
  take(std::string_view(update.bytes).substr(done));
}

void ScriptedScreen::take(std::string_view bytes) {
  // The bytes that still fit reach the transcript but not the grid. A write that uses up the
  // allowance exactly succeeds; the next one that is not empty throws.
  if (failAfterBytes) {
    if (*failAfterBytes < bytes.size()) {
      transcript.append(bytes.substr(0, *failAfterBytes));
      failAfterBytes = 0;
      throw Failure(failure::screenIo);
    }
    *failAfterBytes -= bytes.size();
  }
  transcript.append(bytes);
  if (terminal) {
    // A sequence has to arrive whole within one call: if split, its bytes are put one by one, each
    // as a character.
    for (size_t at = 0; at < bytes.size();) {
      const size_t sequence = utf8 ? utf8SequenceAt(bytes, at) : 0;
      const size_t length = sequence > 0 ? sequence : 1;
      put(bytes.substr(at, length));
      at += length;
    }
  }
}

void ScriptedScreen::moveCursor(int rowsUp, int toColumn) {
  transcript += "<UP " + std::to_string(rowsUp) + " COL " + std::to_string(toColumn) + ">";
  // Rows stop at the top and columns at the screen's edges, so a move too far does not leave the
  // grid.
  row = std::max(0, row - rowsUp);
  column = std::clamp(toColumn, 1, columns);
  pendingWrap = false;
}

std::vector<std::string> ScriptedScreen::shown() const {
  std::vector<std::string> result;
  // For a row of blanks the search gives npos, and adding 1 wraps it to 0, which makes the row
  // empty.
  for (const std::string& line : rows) result.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
  while (!result.empty() && result.back().empty()) result.pop_back();
  return result;
}

void ScriptedClock::startTone(int frequency, int milliseconds) {
  tones.emplace_back(frequency, milliseconds);
  if (transcript && frequency == 800) *transcript += "<BEEP>";
  if (events) events->push_back("tone");
}

void ScriptedClock::waitForTone() {
  waitedForTone = true;
  if (events) events->push_back("wait for tone");
}

// The console is built from the other members, so it has to stay declared after them. The typed
// lines go in as piped bytes, each with its line end.
ScriptedConsole::ScriptedConsole(std::deque<std::string> typed) : console(keyboard, screenPart, nullptr, clock) {
  for (const std::string& line : typed) keyboard.piped += line + "\n";
  // Warning tones thus appear among the printed text at the point where they started.
  clock.transcript = &screenPart.transcript;
}

int ScriptedConsole::beeps() const {
  return static_cast<int>(std::count_if(clock.tones.begin(), clock.tones.end(), [](auto t) { return t.first == 800; }));
}

int ScriptedConsole::tones() const {
  return static_cast<int>(std::count_if(clock.tones.begin(), clock.tones.end(), [](auto t) { return t.first != 800; }));
}

size_t ScriptedConsole::typedLeft() const {
  // Counts the line ends not yet taken from the pipe; a line already read in a block is not
  // counted, even if no prompt has used it.
  return static_cast<size_t>(std::count(keyboard.piped.begin() + static_cast<long>(keyboard.pipedRead),
                                        keyboard.piped.end(), '\n'));
}

}  // namespace skymarks

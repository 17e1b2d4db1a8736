// SPDX-License-Identifier: MIT
// Scripted twins of the platform: files in memory, keys or piped bytes in, a
// small terminal out, and a clock that does not wait. Each can be told to
// fail where a test wants it to.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "driver/console.h"
#include "platform/file_system.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace skymarks {

/// Files held in memory. `events` tells what was done to them, in order:
/// "read NAME", "write NAME", "empty NAME", "close NAME".
class ScriptedFileSystem final : public FileSystem {
 public:
  struct File {
    std::string content;
    bool ordinary = true;  // false: a directory, a FIFO, a device
    bool writable = true;
    bool takenByAnotherRun = false;
    int identity = 0;  // 0: its own; files with one number are one file
  };

  std::map<std::string, File> files;
  std::vector<std::string> events;
  std::string separators = "/";

  // Failures to inject.
  std::map<std::string, int> openFails;   // by name: the failure of opening it
  std::optional<size_t> readFailsAt;      // a read that reaches this byte offset fails
  bool readRunsOutOfMemory = false;       // ... with no memory left, not a file-system error
  std::function<void()> onRead;           // called before every read of a source
  size_t readBlockLimit = 0;              // 0: a read gives as much as asked
  std::optional<size_t> diskRoom;         // bytes the output may still take
  std::optional<int> writeFailsAtLine;    // the nth line written (from 1) fails
  std::map<std::string, int> closeFails;  // by name

  std::unique_ptr<InputFile> openForReading(const std::string& name) override;
  std::unique_ptr<OutputFile> openForWriting(const std::string& name) override;
  std::string_view folderSeparators() const override { return separators; }

  FileIdentity identityOf(const std::string& name) const;
  int linesWritten = 0;
};

/// A keyboard: piped bytes, or keys typed at a terminal. `modes` records the
/// terminal settings asked for.
class ScriptedKeyboard final : public Keyboard {
 public:
  bool terminal = false;
  bool utf8 = false;  // the answers are UTF-8 (as Windows makes them)
  std::string piped;  // the answers as piped bytes
  size_t pipedRead = 0;
  std::deque<Key> keys;                   // the keys typed; running out is the end of input
  std::optional<size_t> breakAfterKeys;   // a break comes when this many keys are read
  std::optional<size_t> breakAfterBytes;  // ... or this many piped bytes
  bool breakNow = false;
  std::vector<KeyboardMode> modes;

  bool isTerminal() const override { return terminal; }
  bool textIsUtf8() const override { return utf8; }
  void setMode(KeyboardMode mode) override { modes.push_back(mode); }
  Key readKey() override;
  size_t readBytes(char* buffer, size_t size) override;
  bool breakRequested() override { return breakNow; }
  bool breakShown = false;  // the break is a Ctrl+C the terminal showed as ^C
  bool takeBreakShown() override { return std::exchange(breakShown, false); }

  size_t keysRead = 0;
};

/// Keys for the typed text `text`, then Enter.
std::deque<Key> typedKeys(const std::string& text, bool enter = true);

/// Keys for `text` as a keyboard that reads Unicode gives them (a character
/// beyond ASCII as Key::unicode), then Enter.
std::deque<Key> typedUnicode(std::u32string_view text, bool enter = true);

/// A terminal of a given width, as a grid of rows that grows downwards (it
/// never scrolls away), with the deferred wrap of real terminals: a character
/// in the last column leaves the cursor there until the next character. Or,
/// when it is no terminal, a file: then only `transcript` counts. A backspace
/// moves the cursor one column back within its row. `writes` counts the
/// writes, a shown update being one.
class ScriptedScreen final : public Screen {
 public:
  bool terminal = false;
  bool utf8 = false;  // the text is UTF-8: a well-formed sequence is one cell
  int columns = 80;
  std::string transcript;  // every byte written, cursor moves as "<UP n COL c>"
  std::vector<std::string> rows{std::string()};
  int row = 0;     // 0-based
  int column = 1;  // 1-based
  bool pendingWrap = false;
  std::optional<size_t> failAfterBytes;  // writes fail once this many bytes are taken
  int writes = 0;

  bool isTerminal() const override { return terminal; }
  bool textIsUtf8() const override { return utf8; }
  int width() override { return columns; }
  void write(std::string_view bytes) override;
  void show(const ScreenUpdate& update) override;
  /// Moves the cursor as a move of a shown update does, "<UP n COL c>" in
  /// the transcript; no write of its own.
  void moveCursor(int rowsUp, int column);

  /// The rows with their blanks at the end dropped, empty rows at the end too.
  std::vector<std::string> shown() const;
  /// The cursor as (column, row), 1-based; column one past the width while
  /// a wrap is pending.
  std::pair<int, int> cursor() const { return {pendingWrap ? columns + 1 : column, row + 1}; }

 private:
  void take(std::string_view bytes);
  void put(std::string_view character);
};

/// A clock that moves only when waited on. Warning tones (800 Hz) show as
/// "<BEEP>" in `transcript` when one is given.
class ScriptedClock final : public Clock {
 public:
  TimePoint time{};
  std::vector<std::pair<int, int>> tones;  // frequency, milliseconds
  std::string* transcript = nullptr;
  bool waitedForTone = false;
  std::vector<std::string>* events = nullptr;  // "tone", "wait for tone"

  TimePoint now() override { return time; }
  void waitUntil(TimePoint until) override {
    if (until > time) time = until;
  }
  void startTone(int frequency, int milliseconds) override;
  void waitForTone() override;
};

/// A console on scripted parts, answering prompts from typed lines as a pipe
/// would; what it shows is in screen(), "<BEEP>" for each warning tone.
class ScriptedConsole {
 public:
  explicit ScriptedConsole(std::deque<std::string> typed);
  operator Console&() { return console; }

  const std::string& screen() const { return screenPart.transcript; }
  int beeps() const;
  int tones() const;
  size_t typedLeft() const;

  ScriptedKeyboard keyboard;
  ScriptedScreen screenPart;
  ScriptedClock clock;
  Console console;
};

}  // namespace skymarks

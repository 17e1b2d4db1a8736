// SPDX-License-Identifier: MIT
// The keyboard and the screen of a Windows console, and piped answers. Keys
// are read as UTF-16 and the screen is written in UTF-16, so what is typed
// and shown does not depend on the console's code pages; the program's text
// is UTF-8 (windows_text.cpp).
#include <algorithm>
#include <utility>

#include "failure.h"
#include "platform/control_bytes.h"
#include "platform/keyboard_mode.h"
#include "platform/typed_keys.h"
#include "platform/windows/windows_console_mode.h"
#include "platform/windows/windows_system.h"

namespace skymarks {

namespace {

using namespace controlByte;

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

void writeAll(HANDLE handle, const char* data, size_t size) {
  while (size > 0) {
    const DWORD chunk = static_cast<DWORD>(size < (DWORD{1} << 30) ? size : (DWORD{1} << 30));
    DWORD written = 0;
    if (!::WriteFile(handle, data, chunk, &written, nullptr) || written == 0) throw Failure(failure::screenIo);
    data += written;
    size -= written;
  }
}

// UTF-8 on a console, through its UTF-16 call.
void writeToConsole(HANDLE handle, std::string_view bytes) {
  const std::wstring wide = wideFromUtf8(bytes).value_or(std::wstring());
  std::wstring_view left = wide.empty() && !bytes.empty() ? std::wstring_view(L"?") : std::wstring_view(wide);
  while (!left.empty()) {
    const DWORD chunk = static_cast<DWORD>(left.size() < 16384 ? left.size() : 16384);
    DWORD written = 0;
    if (!::WriteConsoleW(handle, left.data(), chunk, &written, nullptr) || written == 0) {
      throw Failure(failure::screenIo);
    }
    left.remove_prefix(written);
  }
}

// A console's screen buffer wraps as soon as its last column is written;
// a terminal waits with the cursor in that column until the next character.
// The screen keeps that wait itself: after a write that ended in the last
// column the console's cursor already stands at the start of the next row,
// so a line end that follows is already done, and the cursor, for moves,
// stands in the last column of the row above.
class WindowsScreen final : public Screen {
 public:
  explicit WindowsScreen(HANDLE handle) : handle_(handle), isConsole_(isConsole(handle)) {}
  bool isTerminal() const override { return isConsole_; }
  // A console shows it through WriteConsoleW; a file or a pipe gets it as it is.
  bool textIsUtf8() const override { return true; }

  int width() override {
    if (!isConsole_) return 80;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(handle_, &info) || info.dwSize.X <= 0) return 80;
    return info.dwSize.X;
  }

  void write(std::string_view bytes) override {
    if (!isConsole_) {
      writeAll(handle_, bytes.data(), bytes.size());
      return;
    }
    if (bytes.empty()) return;
    if (waitingToWrap_ && bytes.front() == '\n') bytes.remove_prefix(1);
    waitingToWrap_ = false;
    if (bytes.empty()) return;
    writeToConsole(handle_, bytes);
    const auto last = static_cast<unsigned char>(bytes.back());
    if (last >= 32 && last != 127) {
      CONSOLE_SCREEN_BUFFER_INFO info{};
      waitingToWrap_ = ::GetConsoleScreenBufferInfo(handle_, &info) && info.dwCursorPosition.X == 0;
    }
  }

  // A console moves its cursor by a call of its own, not by bytes: the
  // bytes between the moves are written as they stand among them.
  void show(const ScreenUpdate& update) override {
    size_t done = 0;
    for (const ScreenUpdate::Move& move : update.moves) {
      write(std::string_view(update.bytes).substr(done, move.before - done));
      done = move.before;
      moveCursor(move.rowsUp, move.column);
    }
    write(std::string_view(update.bytes).substr(done));
  }

 private:
  void moveCursor(int rowsUp, int column) {
    if (!isConsole_) return;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(handle_, &info)) throw Failure(failure::screenIo);
    int row = info.dwCursorPosition.Y - rowsUp - (waitingToWrap_ ? 1 : 0);
    if (row < 0) row = 0;
    int x = column - 1;
    if (x >= info.dwSize.X) x = info.dwSize.X - 1;
    if (x < 0) x = 0;
    waitingToWrap_ = false;
    // A move of its own: a carriage return and a cursor sequence written
    // together can lose what the row held before.
    if (!::SetConsoleCursorPosition(handle_, COORD{static_cast<SHORT>(x), static_cast<SHORT>(row)})) {
      throw Failure(failure::screenIo);
    }
  }

  HANDLE handle_;
  bool isConsole_;
  bool waitingToWrap_ = false;
};

bool isHighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The key of a typed character: ASCII as its byte, any other as Unicode.
Key characterKey(char32_t character) {
  if (character < 0x80) return Key{KeyKind::character, static_cast<unsigned char>(character)};
  return Key{KeyKind::character, 0, character};
}

// What a key-down event asks of the line editor; none for a key that gives
// no character (Shift, F1, the other arrows, ...).
Key keyOf(const KEY_EVENT_RECORD& event) {
  constexpr DWORD modifiers =
      SHIFT_PRESSED | LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED | LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;
  switch (event.wVirtualKeyCode) {
    case VK_BACK:
      return Key{KeyKind::eraseLast, 0};
    case VK_LEFT:  // the Left arrow alone; with Shift, Ctrl or Alt it does nothing
      return Key{(event.dwControlKeyState & modifiers) == 0 ? KeyKind::eraseLast : KeyKind::none, 0};
    case VK_ESCAPE:
      return Key{KeyKind::eraseAll, 0};
    case VK_RETURN:
      return Key{KeyKind::enter, 0};
    case VK_CANCEL:  // Ctrl+Break: the control handler has it
      return Key{KeyKind::none, 0};
    default:
      break;
  }
  const wchar_t character = event.uChar.UnicodeChar;
  // Alt with a key is a chord for menus, not a character (AltGr, which is
  // Ctrl+Alt, gives characters).
  const DWORD alt = event.dwControlKeyState & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED);
  const DWORD ctrl = event.dwControlKeyState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED);
  if (alt != 0 && ctrl == 0) return Key{KeyKind::none, 0};
  // Ctrl+@ (Ctrl+2, with or without Shift) is the NUL character, stored like
  // the other control keys; other keys without a character give none.
  if (character == 0) return Key{ctrl != 0 && event.wVirtualKeyCode == '2' ? KeyKind::character : KeyKind::none, 0};
  if (const std::optional<KeyKind> kind = controlKey(character)) return Key{*kind, 0};
  // The console's own: Ctrl+Z ends the input, and Esc erases the answer.
  if (character == ctrlZ) return Key{KeyKind::endOfInput, 0};
  if (character == escape) return Key{KeyKind::eraseAll, 0};
  return characterKey(character);
}

class WindowsKeyboard final : public Keyboard, private ModeSteps {
 public:
  explicit WindowsKeyboard(HANDLE handle) : handle_(handle), isConsole_(isConsole(handle)) {
    // A console that stands for a terminal (wine's) takes the terminal's keys
    // only once a program first looks at its input; until then the terminal
    // echoes and edits them itself, behind the console's back. Looked at
    // here, before anything is shown, it takes them before a prompt shows.
    INPUT_RECORD record{};
    DWORD waiting = 0;
    if (isConsole_) ::PeekConsoleInputW(handle_, &record, 1, &waiting);
  }
  ~WindowsKeyboard() override { setMode(KeyboardMode::asFound); }

  bool isTerminal() const override { return isConsole_; }
  bool textIsUtf8() const override { return true; }

  void setMode(KeyboardMode mode) override {
    if (isConsole_) changeMode(mode_, mode, *this);
  }

  Key readKey() override {
    for (;;) {
      if (repeats_ > 0) {
        --repeats_;
        return repeated_;
      }
      if (breakSignalled()) return Key{KeyKind::breakKey, 0};
      const HANDLE waits[2] = {handle_, breakEvent()};
      const DWORD ready = ::WaitForMultipleObjects(waits[1] != nullptr ? 2 : 1, waits, FALSE, INFINITE);
      if (ready == WAIT_OBJECT_0 + 1) continue;
      if (ready != WAIT_OBJECT_0) throw Failure(failureOfConsole());
      INPUT_RECORD record{};
      DWORD got = 0;
      if (!::ReadConsoleInputW(handle_, &record, 1, &got)) throw Failure(failureOfConsole());
      if (got == 0 || record.EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD& event = record.Event.KeyEvent;
      Key key;
      if (event.bKeyDown) {
        key = keyOf(event);
      } else if (event.wVirtualKeyCode == VK_MENU && event.uChar.UnicodeChar != 0) {
        // A character entered as Alt and its code on the number pad comes
        // with the release of Alt.
        key = characterKey(event.uChar.UnicodeChar);
      }
      // A character beyond the 16-bit range comes as two halves, one key
      // each: the first is kept for the second. A half without its other one
      // is no character.
      if (key.kind == KeyKind::character && key.unicode != 0) {
        const auto unit = static_cast<wchar_t>(key.unicode);
        const wchar_t high = std::exchange(highHalf_, 0);
        if (isHighSurrogate(unit)) {
          highHalf_ = unit;
          continue;
        }
        if (isLowSurrogate(unit)) {
          key.unicode = high != 0 ? 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (unit - 0xDC00) : 0xFFFD;
        }
      } else if (key.kind != KeyKind::none) {
        highHalf_ = 0;
      }
      if (key.kind == KeyKind::none) continue;
      // A CR LF typed or pasted into a terminal reaches wine's console as
      // Return (CR) and then Ctrl+Return (LF): that LF is part of the Enter
      // before it, as a terminal's CR LF is.
      const bool enterKey = key.kind == KeyKind::enter && event.bKeyDown;
      if (crLf_.isLineFeedOfEnter(enterKey ? event.uChar.UnicodeChar : 0)) continue;
      // A key held down may come as one event for several presses.
      const WORD count = event.bKeyDown ? event.wRepeatCount : 1;
      repeated_ = key;
      repeats_ = count > 1 ? count - 1 : 0;
      return key;
    }
  }

  // Piped answers, a line at a time made UTF-8: a line that is UTF-8 as it
  // is, any other read in the ANSI code page (what Notepad saves as "ANSI").
  // The bytes are read one at a time up to the line's end, as the console
  // reads them, so that nothing after the last answer is taken from the pipe.
  size_t readBytes(char* buffer, size_t size) override {
    if (breakSignalled()) return 0;
    if (size == 0) return 0;
    if (decodedTaken_ == decoded_.size() && !readPipedPiece()) return 0;
    const size_t take = std::min(size, decoded_.size() - decodedTaken_);
    std::copy_n(decoded_.data() + decodedTaken_, take, buffer);
    decodedTaken_ += take;
    return take;
  }

  bool breakRequested() override { return breakSignalled(); }
  bool takeBreakShown() override { return false; }  // the console shows nothing for it

 private:
  // A console that has gone away gives the end of input, as a terminal that
  // hung up does.
  static int failureOfConsole() {
    switch (::GetLastError()) {
      case ERROR_BROKEN_PIPE:
      case ERROR_NO_DATA:
      case ERROR_PIPE_NOT_CONNECTED:
      case ERROR_INVALID_HANDLE:
        return failure::keyboardEnded;
      default:
        return failure::keyboardIo;
    }
  }

  // One piped byte; false at the end of the answers.
  bool readPipedByte(char& c) {
    DWORD got = 0;
    if (!::ReadFile(handle_, &c, 1, &got, nullptr)) {
      // The writing end of a pipe closed: the end of the answers.
      if (::GetLastError() == ERROR_BROKEN_PIPE || ::GetLastError() == ERROR_HANDLE_EOF) return false;
      throw Failure(failure::keyboardIo);
    }
    return got == 1;
  }

  // Reads the next piece of piped answers into decoded_: the rest of a line
  // up to its LF, or up to a Ctrl-Z (which ends the answers, and after which
  // nothing is read), or the next 1024 bytes of a longer line (which hold
  // more characters than an answer keeps; the bytes of the line that follow
  // them are passed on as they come). False at the end of the answers.
  bool readPipedPiece() {
    std::string piece;
    bool lineGoesOn = false;
    for (char c; piece.size() < pieceBytes;) {
      if (breakSignalled() || !readPipedByte(c)) break;
      piece.push_back(c);
      if (c == '\n' || static_cast<unsigned char>(c) == ctrlZ) break;
      lineGoesOn = piece.size() == pieceBytes;
    }
    if (breakSignalled()) return false;
    decoded_.clear();
    decodedTaken_ = 0;
    if (piece.empty()) return false;
    if (inLongLine_) {
      decoded_ = std::move(piece);
    } else {
      // A byte-order mark at the very start of the answers stays as it is,
      // for the reader of answers to skip; a sequence cut at the end of a
      // piece is completed by the bytes after it.
      const size_t mark = !pipedStarted_ && piece.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
      const std::string_view text = std::string_view(piece).substr(mark);
      decoded_ = piece.substr(0, mark);
      if (isUtf8(lineGoesOn ? text.substr(0, text.size() - cutSequence(text)) : text)) {
        decoded_ += text;
      } else {
        decoded_ += utf8FromAnsi(text);
      }
    }
    pipedStarted_ = true;
    inLongLine_ = lineGoesOn;
    return true;
  }

  // The number of bytes at the end of `text` that begin a UTF-8 sequence
  // without finishing it (0 to 3).
  static size_t cutSequence(std::string_view text) {
    for (size_t back = 1; back <= 3 && back <= text.size(); ++back) {
      const auto byte = static_cast<unsigned char>(text[text.size() - back]);
      if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
      const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
      return length > back ? back : 0;
    }
    return 0;
  }

  // The console's owner takes the steps between modes.
  bool enter(KeyboardMode mode) override { return consoleEnter(handle_, mode); }
  void leave() override { consoleLeave(); }

  HANDLE handle_;
  bool isConsole_;
  KeyboardMode mode_ = KeyboardMode::asFound;
  Key repeated_;
  int repeats_ = 0;
  CrLfEnter crLf_;
  wchar_t highHalf_ = 0;  // the first half of a character beyond 16 bits, typed

  static constexpr size_t pieceBytes = 1024;
  std::string decoded_;  // piped answers read and made UTF-8, from decodedTaken_ on still to give
  size_t decodedTaken_ = 0;
  bool pipedStarted_ = false;  // a byte of the answers has been read
  bool inLongLine_ = false;    // the piece read last was cut from a longer line
};

}  // namespace

std::unique_ptr<Screen> makeWindowsScreen(HANDLE handle) { return std::make_unique<WindowsScreen>(handle); }

std::unique_ptr<Keyboard> makeWindowsKeyboard(HANDLE handle) { return std::make_unique<WindowsKeyboard>(handle); }

}  // namespace skymarks

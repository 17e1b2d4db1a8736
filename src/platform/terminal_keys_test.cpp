// SPDX-License-Identifier: MIT
#include "platform/terminal_keys.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "failure.h"

namespace skymarks {
namespace {

// Terminal bytes from a script: `|` in it is a pause longer than any escape
// wait, so a wait with a time limit gets nothing there (a wait without limit
// goes past it). After its end nothing more comes: a wait without limit there
// ends the script with the end-of-input failure.
class ScriptedBytes final : public TerminalBytes {
 public:
  explicit ScriptedBytes(const std::string& script) : script_(script.begin(), script.end()) {}

  std::optional<unsigned char> nextByte(int milliseconds) override {
    waits.push_back(milliseconds);
    for (;;) {
      if (script_.empty()) {
        if (milliseconds >= 0) return std::nullopt;
        throw Failure(failure::keyboardEnded);
      }
      const char c = script_.front();
      if (c != '|') break;
      if (milliseconds >= 0) {
        script_.pop_front();
        return std::nullopt;
      }
      script_.pop_front();
    }
    const auto byte = static_cast<unsigned char>(script_.front());
    script_.pop_front();
    return byte;
  }

  std::vector<int> waits;
  std::string left() const { return std::string(script_.begin(), script_.end()); }

 private:
  std::deque<char> script_;
};

// A key as a short word: "a" a character, "^Z" a control character stored as
// one, "<-" eraseLast, "Esc" eraseAll, "Enter", "EOF", "Break", "-" none.
std::string nameOf(const Key& key) {
  switch (key.kind) {
    case KeyKind::character:
      if (key.character < 32) return std::string("^") + static_cast<char>(key.character + 64);
      return std::string(1, static_cast<char>(key.character));
    case KeyKind::eraseLast:
      return "<-";
    case KeyKind::eraseAll:
      return "Esc";
    case KeyKind::enter:
      return "Enter";
    case KeyKind::endOfInput:
      return "EOF";
    case KeyKind::breakKey:
      return "Break";
    case KeyKind::redisplay:
      return "Redisplay";
    case KeyKind::none:
      return "-";
  }
  return "?";
}

// Every key in `script`, in order.
std::vector<std::string> keysOf(const std::string& script) {
  ScriptedBytes bytes(script);
  TerminalKeyDecoder decoder;
  std::vector<std::string> keys;
  try {
    for (;;) keys.push_back(nameOf(decoder.readKey(bytes)));
  } catch (const Failure&) {
    // the end of the script
  }
  return keys;
}

using Keys = std::vector<std::string>;

// A script and the keys it must give.
struct KeysCase {
  const char* what;
  std::string script;
  Keys keys;
};

void expectKeys(const std::vector<KeysCase>& cases) {
  for (const KeysCase& c : cases) EXPECT_EQ(keysOf(c.script), c.keys) << c.what;
}

TEST(TerminalKeyDecoder, EnterAndTheLineEndsOfTerminalsAndPastes) {
  expectKeys({
      {"CR", "a\r", {"a", "Enter"}},
      {"LF (Ctrl+J)", "a\n", {"a", "Enter"}},
      {"an LF right after a CR belongs to its Enter", "a\r\nb\r\n", {"a", "Enter", "b", "Enter"}},
      {"even when it comes later", "a\r|\nb", {"a", "Enter", "b"}},
      {"two CRs are two Enters", "\r\r", {"Enter", "Enter"}},
      {"two LFs are two Enters", "\n\n", {"Enter", "Enter"}},
      {"LF then CR are two Enters", "\n\r", {"Enter", "Enter"}},
      {"CR LF LF: the second LF is an Enter", "\r\n\n", {"Enter", "Enter"}},
      {"a key between CR and LF", "\rx\n", {"Enter", "x", "Enter"}},
      {"a pasted dialog",
       "SAMPLE\r\n3\r\n3\r\nN\r\nY\r\nUNK\r\n",
       {"S", "A", "M", "P", "L", "E", "Enter", "3", "Enter", "3", "Enter", "N", "Enter", "Y", "Enter", "U", "N", "K",
        "Enter"}},
  });
}

TEST(TerminalKeyDecoder, ControlBytes) {
  expectKeys({
      {"Backspace (DEL) and Ctrl+H erase the last character", std::string("\x7f\x08"), {"<-", "<-"}},
      {"Ctrl+C is the break", "\x03", {"Break"}},
      {"Ctrl+D is the end of input", "\x04", {"EOF"}},
      {"Ctrl+Z is passed on as its byte", "\x1a", {"^Z"}},
      {"Ctrl+@ (NUL) is a character as well", std::string("a\0\0b", 4), {"a", "^@", "^@", "b"}},
      {"other control bytes are characters", "\t\x01\x11\x13\x16\x1c\x1f", {"^I", "^A", "^Q", "^S", "^V", "^\\", "^_"}},
      {"8-bit bytes are characters", "\xe9\xff", {"\xe9", "\xff"}},
  });
}

TEST(TerminalKeyDecoder, EscAndTheSequencesItStarts) {
  expectKeys({
      {"Esc alone", "a\x1b|b", {"a", "Esc", "b"}},
      {"Esc at the end", "\x1b|", {"Esc"}},
      {"Esc followed at once by a key: two keys",
       "\x1b"
       "3\r",
       {"Esc", "3", "Enter"}},
      {"Esc, then a blank", "\x1b x", {"Esc", " ", "x"}},
      {"Esc, then Enter (CR LF)", "\x1b\r\nx", {"Esc", "Enter", "x"}},
      {"Esc, then Ctrl+D", "\x1b\x04", {"Esc", "EOF"}},
      {"Esc, then Ctrl+Z", "\x1b\x1a", {"Esc", "^Z"}},
      {"Esc, then Backspace", "\x1b\x7f", {"Esc", "<-"}},
      {"Esc Esc", "\x1b\x1b|", {"Esc", "Esc"}},
      {"Esc, then an arrow", "\x1b\x1b[D", {"Esc", "<-"}},
      {"Left", "\x1b[Dx", {"<-", "x"}},
      {"Left in application mode", "\x1bODx", {"<-", "x"}},
      {"other cursor keys", "\x1b[A\x1b[B\x1b[C\x1b[H\x1b[F\x1bOA\x1bOH", {"-", "-", "-", "-", "-", "-", "-"}},
      {"keys with parameters", "\x1b[3~\x1b[1;5D\x1b[15~\x1b[?1;2c", {"-", "-", "-", "-"}},
      {"function keys", "\x1bOP\x1bOS\x1b[24~", {"-", "-", "-"}},
      {"Linux console function keys", "\x1b[[A\x1b[[Ex", {"-", "-", "x"}},
      {"Esc [ with nothing after it is Esc, then [", "\x1b[|x", {"Esc", "[", "x"}},
      {"Esc [ then a control byte", "\x1b[\r", {"Esc", "[", "Enter"}},
      {"Esc O with nothing after it is Esc, then O", "\x1bO|x", {"Esc", "O", "x"}},
      {"Esc O then a control byte", "\x1bO\r", {"Esc", "O", "Enter"}},
      {"a sequence cut short by a pause is dropped", "\x1b[12|x", {"-", "x"}},
      {"a sequence cut short by a control byte: that byte is the next key", "\x1b[1\x7f", {"-", "<-"}},
  });
}

TEST(TerminalKeyDecoder, OnlyTheRestOfASequenceIsWaitedForWithALimit) {
  // The LF of a CR LF is read, and dropped, with the key after the Enter.
  ScriptedBytes bytes("a\x1b[1;5Db\x1b|\r\n\r|");
  TerminalKeyDecoder decoder;
  for (int i = 0; i < 6; ++i) decoder.readKey(bytes);
  const int escape = escapeWaitMilliseconds;
  const std::vector<int> waits = {-1, -1, escape, escape, escape, escape, escape, -1, -1, escape, -1, -1, -1};
  EXPECT_EQ(bytes.waits, waits);
}

TEST(TerminalKeyDecoder, NothingAfterAnEnterIsReadWithIt) {
  // Keys up to the last answer's Enter; what follows it must still be
  // unread, for whoever reads the terminal after the program.
  struct Case {
    const char* what;
    std::string script;
    int answers;
    std::string left;
  } cases[] = {
      {"CR", "mycat\recho hi there\r", 1, "echo hi there\r"},
      {"LF", "mycat\necho", 1, "echo"},
      {"the LF of a CR LF stays for the next key", "mycat\r\necho", 1, "\necho"},
      {"Esc, then CR", "ab\x1b\recho", 1, "echo"},
      {"Esc [, then CR", "ab\x1b[\recho", 1, "echo"},
      {"Esc O, then CR", "ab\x1bO\recho", 1, "echo"},
      {"an LF dropped with the next answer's first key", "a\r\nb\recho", 2, "echo"},
  };
  for (const Case& c : cases) {
    ScriptedBytes bytes(c.script);
    TerminalKeyDecoder decoder;
    for (int enters = 0; enters < c.answers;) {
      if (decoder.readKey(bytes).kind == KeyKind::enter) ++enters;
    }
    EXPECT_EQ(bytes.left(), c.left) << c.what;
  }
}

}  // namespace
}  // namespace skymarks

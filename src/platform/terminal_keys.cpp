// SPDX-License-Identifier: MIT
#include "platform/terminal_keys.h"

#include "platform/control_bytes.h"
#include "platform/typed_keys.h"

namespace skymarks {

namespace {

using namespace controlByte;

Key keyOf(KeyKind kind) { return Key{kind, 0}; }

}  // namespace

std::optional<unsigned char> TerminalKeyDecoder::next(TerminalBytes& bytes, int milliseconds) {
  if (!held_.empty()) {
    const auto byte = static_cast<unsigned char>(held_.front());
    held_.erase(0, 1);
    return byte;
  }
  return bytes.nextByte(milliseconds);
}

Key TerminalKeyDecoder::readKey(TerminalBytes& bytes) {
  for (;;) {
    const unsigned char byte = *next(bytes, -1);
    // The LF of a terminal's or a paste's CR LF is dropped here, when the
    // next key is read: what is typed ahead after the last Enter stays for
    // whoever reads the terminal next (the shell, where a lone LF is an
    // empty line).
    if (crLf_.isLineFeedOfEnter(byte)) continue;
    if (const std::optional<KeyKind> kind = controlKey(byte)) return keyOf(*kind);
    // A terminal's own: DEL is the Backspace of most terminals, and Esc
    // begins the sequences of cursor keys. Ctrl+Z is a character, for the
    // keyboard to act on.
    if (byte == del) return keyOf(KeyKind::eraseLast);
    if (byte == escape) return afterEscape(bytes);
    return Key{KeyKind::character, byte};
  }
}

// After an Esc: the sequences of cursor and function keys (Esc [ ..., Esc O x)
// are one key each; an Esc alone, or followed by anything else, is the Esc key,
// and what followed it is the next key.
Key TerminalKeyDecoder::afterEscape(TerminalBytes& bytes) {
  const auto second = next(bytes, escapeWaitMilliseconds);
  if (!second) return keyOf(KeyKind::eraseAll);
  if (*second == '[') return controlSequence(bytes);
  if (*second == 'O') {  // SS3: one more byte; Esc O D is the Left arrow in application mode
    const auto last = next(bytes, escapeWaitMilliseconds);
    if (last && *last >= 0x40 && *last <= 0x7e) return keyOf(*last == 'D' ? KeyKind::eraseLast : KeyKind::none);
    held_.insert(held_.begin(), 'O');
    if (last) held_.insert(held_.begin() + 1, static_cast<char>(*last));
    return keyOf(KeyKind::eraseAll);
  }
  held_.insert(held_.begin(), static_cast<char>(*second));
  return keyOf(KeyKind::eraseAll);
}

// The rest of Esc [: parameter and intermediate bytes up to a final byte. Only
// Esc [ D, the Left arrow, does anything. When nothing that can continue a
// sequence follows the [ in time, the keys were Esc, then [. A sequence cut
// short later is dropped, and a byte that cannot be in it is the next key.
Key TerminalKeyDecoder::controlSequence(TerminalBytes& bytes) {
  bool first = true;
  for (;;) {
    const auto byte = next(bytes, escapeWaitMilliseconds);
    const bool foreign = byte && (*byte < 0x20 || *byte > 0x7e);
    if (first && (!byte || foreign)) {
      held_.insert(held_.begin(), '[');
      if (byte) held_.insert(held_.begin() + 1, static_cast<char>(*byte));
      return keyOf(KeyKind::eraseAll);
    }
    if (!byte) return keyOf(KeyKind::none);
    if (first && *byte == '[') {  // a Linux console function key: Esc [ [ A to E
      next(bytes, escapeWaitMilliseconds);
      return keyOf(KeyKind::none);
    }
    if (*byte >= 0x40 && *byte <= 0x7e) return keyOf(first && *byte == 'D' ? KeyKind::eraseLast : KeyKind::none);
    if (foreign) {
      held_.insert(held_.begin(), static_cast<char>(*byte));
      return keyOf(KeyKind::none);
    }
    first = false;
  }
}

}  // namespace skymarks

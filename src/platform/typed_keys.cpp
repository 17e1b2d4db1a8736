// SPDX-License-Identifier: MIT
#include "platform/typed_keys.h"

namespace skymarks {

// Looks each character up alone, keeping no state, so CR then LF gives Enter twice unless the
// caller drops the LF.
std::optional<KeyKind> controlKey(char32_t character) {
  using namespace controlByte;
  switch (character) {
    case carriageReturn:
    case lineFeed:
      return KeyKind::enter;
    case ctrlH:
      return KeyKind::eraseLast;
    case ctrlC:
      return KeyKind::breakKey;
    case ctrlD:
      return KeyKind::endOfInput;
    // Printable characters land here too; the Windows console's keyboard then tests Ctrl+Z and Esc
    // itself.
    default:
      return std::nullopt;
  }
}

}  // namespace skymarks

// SPDX-License-Identifier: MIT
#include "driver/screen_cursor.h"

#include "text/utf8.h"

namespace skymarks {

char shownAs(unsigned char byte) { return byte >= 32 && byte < 127 ? static_cast<char>(byte) : '?'; }

size_t characterLengthAt(TextView bytes, size_t at, bool utf8) {
  const size_t sequence = utf8 ? utf8SequenceAt(bytes, at) : 0;
  return sequence > 0 ? sequence : 1;
}

int characterCount(TextView bytes, bool utf8) {
  int count = 0;
  for (size_t at = 0; at < bytes.size(); at += characterLengthAt(bytes, at, utf8)) ++count;
  return count;
}

Text shownCharacter(TextView character, bool utf8) {
  if (character.size() == 1) return Text(1, shownAs(static_cast<unsigned char>(character[0])));
  if (utf8 && utf8SequenceAt(character, 0) == character.size() && utf8CharacterAt(character, 0) > 0x9F) {
    return Text(character);
  }
  return "?";
}

Text shownOnTerminal(TextView bytes, bool utf8) {
  Text shown;
  for (size_t at = 0; at < bytes.size();) {
    const size_t length = characterLengthAt(bytes, at, utf8);
    if (bytes[at] == '\n') {
      shown += '\n';
    } else {
      shown += shownCharacter(bytes.substr(at, length), utf8);
    }
    at += length;
  }
  return shown;
}

void placeText(ScreenCursor& cursor, TextView bytes, int width, Text& out) {
  const bool utf8 = cursor.screen->textIsUtf8();
  if (cursor.screen->isTerminal()) {
    out += shownOnTerminal(bytes, utf8);
  } else {
    out += bytes;
  }
  // A terminal made narrower leaves the cursor no further than its last column.
  if (cursor.column > width + 1) cursor.column = width + 1;
  for (size_t at = 0; at < bytes.size(); at += characterLengthAt(bytes, at, utf8)) {
    if (bytes[at] == '\n') {
      cursor.column = 1;
      cursor.rowContinues = false;
    } else if (cursor.column > width) {
      cursor.column = 2;
      cursor.rowContinues = true;
    } else {
      ++cursor.column;
    }
  }
}

void writeAtCursor(ScreenCursor& cursor, TextView out, const ScreenCursor& after) {
  try {
    cursor.screen->write(out);
  } catch (...) {
    cursor.column = 1;
    cursor.rowContinues = false;
    throw;
  }
  cursor = after;
}

int columnsOn(const ScreenCursor& cursor, TextView bytes) { return characterCount(bytes, cursor.screen->textIsUtf8()); }

void showText(ScreenCursor& cursor, TextView bytes, int width) {
  Text out;
  ScreenCursor after = cursor;
  placeText(after, bytes, width, out);
  writeAtCursor(cursor, out, after);
}

int screenWidth(const ScreenCursor& cursor) { return cursor.screen->width(); }

bool atLineStart(const ScreenCursor& cursor) { return cursor.column == 1; }

}  // namespace skymarks

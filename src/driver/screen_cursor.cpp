// SPDX-License-Identifier: MIT
#include "driver/screen_cursor.h"

#include "text/utf8.h"

namespace skymarks {

namespace {

// What a keyboard or a decoder gives for bytes that were no character.
constexpr char32_t replacementCharacter = 0xFFFD;

// True for a character beyond ASCII that a terminal shows in exactly one
// cell: not a C1 control, not a mark that joins the character before it (no
// cell), not one of the wide characters of East Asian scripts (two cells),
// not beyond U+FFFF (two cells on a Windows console, which keeps a character
// as UTF-16), not U+FFFD.
bool takesOneCell(char32_t c) {
  struct Range {
    char32_t first, last;
  };
  static constexpr Range notOne[] = {
      {0x0080, 0x009F}, {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A}, {0x064B, 0x065F},
      {0x1100, 0x115F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F}, {0x2028, 0x202E}, {0x2060, 0x206F},
      {0x20D0, 0x20FF}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xA000, 0xA4CF},
      {0xAC00, 0xD7A3}, {0xD800, 0xDFFF}, {0xF900, 0xFAFF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFE30, 0xFE4F},
      {0xFEFF, 0xFEFF}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0xFFF0, 0xFFFF},
  };
  if (c > 0xFFFF || c == replacementCharacter) return false;
  for (const Range& range : notOne) {
    if (c >= range.first && c <= range.last) return false;
  }
  return true;
}

}  // namespace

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
  if (utf8 && utf8SequenceAt(character, 0) == character.size()) {
    if (takesOneCell(utf8CharacterAt(character, 0))) return Text(character);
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

// False while a wrap is pending, although the next character will land in column 1.
bool atLineStart(const ScreenCursor& cursor) { return cursor.column == 1; }

}  // namespace skymarks

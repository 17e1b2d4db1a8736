// SPDX-License-Identifier: MIT
#include "driver/screen_cursor.h"

namespace skymarks {

char shownAs(unsigned char byte) { return byte >= 32 && byte < 127 ? static_cast<char>(byte) : '?'; }

Text shownOnTerminal(TextView bytes) {
  Text shown(bytes);
  for (char& c : shown) {
    if (c != '\n') c = shownAs(static_cast<unsigned char>(c));
  }
  return shown;
}

void placeText(ScreenCursor& cursor, TextView bytes, int width, Text& out) {
  if (cursor.screen->isTerminal()) {
    out += shownOnTerminal(bytes);
  } else {
    out += bytes;
  }
  // A terminal made narrower leaves the cursor no further than its last column.
  if (cursor.column > width + 1) cursor.column = width + 1;
  for (const char c : bytes) {
    if (c == '\n') {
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

void showText(ScreenCursor& cursor, TextView bytes, int width) {
  Text out;
  ScreenCursor after = cursor;
  placeText(after, bytes, width, out);
  writeAtCursor(cursor, out, after);
}

int screenWidth(const ScreenCursor& cursor) { return cursor.screen->width(); }

bool atLineStart(const ScreenCursor& cursor) { return cursor.column == 1; }

}  // namespace skymarks

// SPDX-License-Identifier: MIT
#include "text/utf8.h"

namespace skymarks {

namespace {

// Writes code points as UTF-8 and recognises well-formed sequences of two to four bytes. Reading
// takes two steps: utf8SequenceAt checks the lead byte, the room left and the continuation bytes,
// then has utf8CharacterAt decode the value to refuse what only the value shows. utf8CharacterAt
// does not validate, so a caller asks utf8SequenceAt first.
bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

void appendUtf8(Text& text, char32_t character) {
  if ((character >= 0xD800 && character <= 0xDFFF) || character > 0x10FFFF) character = 0xFFFD;
  if (character < 0x80) {
    text.push_back(static_cast<char>(character));
  } else if (character < 0x800) {
    text.push_back(static_cast<char>(0xC0 | (character >> 6)));
    text.push_back(static_cast<char>(0x80 | (character & 0x3F)));
  } else if (character < 0x10000) {
    text.push_back(static_cast<char>(0xE0 | (character >> 12)));
    text.push_back(static_cast<char>(0x80 | ((character >> 6) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (character & 0x3F)));
  } else {
    text.push_back(static_cast<char>(0xF0 | (character >> 18)));
    text.push_back(static_cast<char>(0x80 | ((character >> 12) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | ((character >> 6) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (character & 0x3F)));
  }
}

size_t utf8SequenceAt(TextView text, size_t at) {
  if (at >= text.size()) return 0;
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t length;
  char32_t least;  // the smallest code point of that length: shorter is overlong
  // C0 and C1 are left out: they could begin only overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    least = 0x10000;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if (!isContinuation(static_cast<unsigned char>(text[at + i]))) return 0;
  }
  const char32_t character = utf8CharacterAt(text.substr(0, at + length), at);
  // The bytes E0 80 80 pass the checks above but decode to 0, below 0x800; ED A0 80 gives the
  // surrogate 0xD800.
  if (character < least || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) return 0;
  return length;
}

char32_t utf8CharacterAt(TextView text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. For E2 82
  // AC the value grows from 0x2 to 0x82 to 0x20AC.
  char32_t character = lead & (0x7F >> length);
  for (size_t i = 1; i < length && at + i < text.size(); ++i) {
    character = (character << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  }
  return character;
}

}  // namespace skymarks

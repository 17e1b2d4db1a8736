// SPDX-License-Identifier: MIT
#include "driver/line_editor.h"

#include <vector>

#include "platform/terminal_sequences.h"
#include "text/utf8.h"

namespace skymarks {

namespace {

// Where the cells of the line stand on the echo screen. The prompt (when the
// echo is the screen itself) and the answer follow each other from
// `firstColumn` of row 0, wrapping at `width`; rows count downwards.
struct Layout {
  int width = 80;
  int firstColumn = 1;
  int promptLength = 0;    // cells of the prompt before the answer
  bool continued = false;  // row 0 was reached by a wrap: a resize may move it
};

struct Cell {
  int row;
  int column;
};

// The cell of the line's `index`th character, prompt included.
Cell cellOf(const Layout& layout, int index) {
  const int offset = layout.firstColumn - 1 + index;
  return {offset / layout.width, offset % layout.width + 1};
}

// Keeps the answer and its echo in step. What a key changes on the echo is
// gathered in `pending_` and shown once the key is done.
class Editor {
 public:
  Editor(Keyboard& keyboard, ScreenCursor cursor, Screen* echo, TextView prompt)
      : keyboard_(keyboard),
        screen_(cursor),
        prompt_(prompt),
        echo_(echo),
        sharesScreen_(echo == cursor.screen),
        utf8_(echo != nullptr && echo->textIsUtf8()) {}

  EditedLine run() {
    keyboard_.setMode(KeyboardMode::lineEditing);
    struct BackAsFound {
      Keyboard& keyboard;
      ~BackAsFound() {
        try {
          keyboard.setMode(KeyboardMode::asFound);
        } catch (...) {
        }
      }
    } backAsFound{keyboard_};
    try {
      return edit();
    } catch (...) {
      pending_ = ScreenUpdate{};
      return ended(LineEnd::failed, std::current_exception());
    }
  }

 private:
  EditedLine ended(LineEnd end, std::exception_ptr failure = nullptr) {
    return EditedLine{answer_, end, screen_, failure};
  }

  EditedLine edit() {
    showPrompt();
    for (;;) {
      showPending();
      const Key key = keyboard_.readKey();
      if (echo_ && actsOnLine(key.kind) && echo_->width() != layout_.width) refit();
      switch (key.kind) {
        case KeyKind::character:
          if (characters() < maxAnswerLength) type(key);
          break;
        case KeyKind::eraseLast:
          if (!answer_.empty()) eraseFrom(characters() - 1);
          break;
        case KeyKind::eraseAll:
          if (!answer_.empty()) eraseFrom(0);
          break;
        case KeyKind::enter:
          finish();
          return ended(LineEnd::enter);
        case KeyKind::endOfInput:
          if (!answer_.empty()) break;
          finish();
          return ended(LineEnd::endOfInput);
        case KeyKind::breakKey:
          // The echo's own terminal gets its row ended as the screen does,
          // so that what comes next there starts on a row of its own.
          if (echo_ && !sharesScreen_ && (cursor_.row != 0 || cursor_.column != 1)) {
            addBytes(pending_, "\n");
            showPending();
          }
          return ended(LineEnd::breakKey);
        case KeyKind::redisplay:
          if (echo_) redisplay(startFreshRow());
          break;
        case KeyKind::none:
          break;
      }
    }
  }

  // The echo of the key just handled, in one write.
  void showPending() {
    if (isEmpty(pending_)) return;
    const ScreenUpdate update = std::move(pending_);
    pending_ = ScreenUpdate{};
    echo_->show(update);
  }

  // The keys that change the line or end it; a break or a redisplay needs
  // no refitting first.
  static bool actsOnLine(KeyKind kind) {
    return kind != KeyKind::none && kind != KeyKind::breakKey && kind != KeyKind::redisplay;
  }

  // The prompt on the screen; the layout starts where it does.
  void showPrompt() {
    if (sharesScreen_) {
      const int width = echo_->width();
      // A cursor waiting to wrap puts the prompt at the start of the next row.
      const bool pendingWrap = screen_.column > width;
      startLayout(width, pendingWrap ? 1 : screen_.column, textLength(prompt_), pendingWrap || screen_.rowContinues);
      placeText(screen_, prompt_, width, pending_.bytes);
      cursor_ = positionAfter(layout_.promptLength);
    } else {
      showText(screen_, prompt_, screenWidth(screen_));
      // The echo's own terminal starts each answer on a row of its own.
      if (echo_) startLayout(echo_->width(), 1, 0, false);
      cursor_ = positionAfter(0);
    }
  }

  void startLayout(int width, int firstColumn, int promptLength, bool continued) {
    layout_.width = width;
    layout_.firstColumn = firstColumn;
    layout_.promptLength = promptLength;
    layout_.continued = continued;
  }

  // The cursor right after the line's first `count` characters: in the next
  // cell, or waiting to wrap in the last column when the last one ended a row.
  Cell positionAfter(int count) const {
    if (count == 0) return cellOf(layout_, 0);
    const Cell last = cellOf(layout_, count - 1);
    return {last.row, last.column + 1};
  }

  void moveTo(Cell cell) {
    if (cell.row == cursor_.row && cursor_.column <= layout_.width && cell.column <= cursor_.column) {
      // A move back within the row is made relative to the cursor, so it
      // holds wherever the row's text began: the echo's own terminal may show
      // more than the editor wrote there (the prompt, through a tee).
      addBytes(pending_, Text(static_cast<size_t>(cursor_.column - cell.column), terminalSequence::cursorBack));
    } else {
      addMove(pending_, cursor_.row - cell.row, cell.column);
    }
    cursor_ = cell;
    keepColumn();
  }

  // The screen's column follows the echo when they are one.
  void keepColumn() {
    if (!sharesScreen_) return;
    screen_.column = cursor_.column;
    screen_.rowContinues = cursor_.row > 0 || layout_.continued;
  }

  // The number of characters stored: one cell each.
  int characters() const { return static_cast<int>(sizes_.size()); }

  // Where the answer's `index`th character begins in its bytes.
  size_t byteOf(int index) const {
    size_t at = 0;
    for (int i = 0; i < index; ++i) at += sizes_[static_cast<size_t>(i)];
    return at;
  }

  // How the answer's characters from `first` to the end are shown, one cell each.
  Text shownAnswer(int first) const {
    Text shown;
    size_t at = byteOf(first);
    for (size_t i = static_cast<size_t>(first); i < sizes_.size(); at += sizes_[i], ++i) {
      shown += shownCharacter(TextView(answer_).substr(at, sizes_[i]), utf8_);
    }
    return shown;
  }

  // How the line's `index`th character, prompt included, is shown.
  Text shownCharacterOfLine(int index) const {
    const int promptLength = layout_.promptLength;
    if (index < promptLength) return Text(1, shownAs(static_cast<unsigned char>(prompt_[static_cast<size_t>(index)])));
    const int first = index - promptLength;
    return shownCharacter(TextView(answer_).substr(byteOf(first), sizes_[static_cast<size_t>(first)]), utf8_);
  }

  // Shows `shown`, `count` cells, in cells from the answer's `firstIndex`th on.
  void writeEcho(TextView shown, int firstIndex, int count) {
    addBytes(pending_, shown);  // an answer holds no line end
    cursor_ = positionAfter(layout_.promptLength + firstIndex + count);
    keepColumn();
  }

  // Stores the key's character: its byte, or a character beyond ASCII as its
  // UTF-8 bytes, one character either way.
  void type(const Key& key) {
    const size_t before = answer_.size();
    if (key.unicode != 0) {
      appendUtf8(answer_, key.unicode);
    } else {
      answer_.push_back(static_cast<char>(key.character));
    }
    sizes_.push_back(static_cast<unsigned char>(answer_.size() - before));
    if (echo_) writeEcho(shownAnswer(characters() - 1), characters() - 1, 1);
  }

  // Removes the characters from `index` on and blanks their cells. The cursor
  // then stands as it would had the rest never been typed: when what is left
  // ends in the last column, waiting there to wrap, which only writing that
  // column again gives back; a line end then starts the very next row.
  void eraseFrom(int index) {
    const int count = characters() - index;
    answer_.resize(byteOf(index));
    sizes_.resize(static_cast<size_t>(index));
    if (!echo_) return;
    const int kept = layout_.promptLength + index;
    const Cell first = cellOf(layout_, kept);
    moveTo(first);
    writeEcho(Text(static_cast<size_t>(count), ' '), index, count);
    const Cell end = positionAfter(kept);
    if (end.column <= layout_.width) {
      moveTo(end);
      return;
    }
    moveTo(cellOf(layout_, kept - 1));
    addBytes(pending_, shownCharacterOfLine(kept - 1));
    cursor_ = end;
    keepColumn();
  }

  // Enter, or the end of input: the line is ended where it is seen.
  void finish() {
    if (sharesScreen_) {
      placeText(screen_, "\n", screenWidth(screen_), pending_.bytes);
      showPending();
      return;
    }
    // The echo's line ends first: what the screen's reader (a tee) shows of
    // the line comes after it.
    if (echo_) {
      addBytes(pending_, "\n");
      showPending();
    }
    // The screen is a file or a pipe: it gets the whole line, as typed.
    showText(screen_, answer_ + "\n", screenWidth(screen_));
  }

  // The width changed since the line was laid out. A line that fitted one row
  // before and fits one row now stands where it stood, unless its row began
  // by a wrap (a terminal that rewraps its lines joins that row to the one
  // above). Any other may have been cut or rewrapped by the terminal, so it
  // is shown again on a fresh line.
  void refit() {
    const int width = echo_->width();
    const int used = layout_.firstColumn - 1 + layout_.promptLength + characters();
    if (!layout_.continued && used < layout_.width && used < width) {
      layout_.width = width;
      return;
    }
    addBytes(pending_, "\n");
    redisplay(width);
  }

  // After a stop the shell has written its lines and left the cursor where it
  // likes, mostly at the start of an empty row. Blanks up to the width and a
  // return to the first column leave it at the start of that row when it
  // stood there, else at the start of the next one: a fresh line, and no
  // empty row. Returns the width it was done for.
  int startFreshRow() {
    const int width = echo_->width();
    addBytes(pending_, Text(static_cast<size_t>(width), ' '));
    addMove(pending_, 0, 1);
    return width;
  }

  // The prompt and the answer so far again, from the start of the fresh line
  // the cursor stands on, `width` wide.
  void redisplay(int width) {
    if (sharesScreen_) {
      screen_.column = 1;
      screen_.rowContinues = false;
      startLayout(width, 1, textLength(prompt_), false);
      placeText(screen_, prompt_, width, pending_.bytes);
    } else {
      startLayout(width, 1, 0, false);
    }
    cursor_ = positionAfter(layout_.promptLength);
    if (!answer_.empty()) writeEcho(shownAnswer(0), 0, characters());
  }

  Keyboard& keyboard_;
  ScreenCursor screen_;  // the screen's cursor: the prompt's, and the echo's when they are one
  TextView prompt_;
  Screen* echo_;
  bool sharesScreen_;
  bool utf8_;  // the echo shows UTF-8: a character beyond ASCII as itself
  Layout layout_;
  Cell cursor_{0, 1};
  Text answer_;
  std::vector<unsigned char> sizes_;  // the bytes of each character of answer_, in order
  ScreenUpdate pending_;
};

}  // namespace

EditedLine editLine(Keyboard& keyboard, ScreenCursor cursor, Screen* echo, TextView prompt) {
  return Editor(keyboard, cursor, echo, prompt).run();
}

}  // namespace skymarks

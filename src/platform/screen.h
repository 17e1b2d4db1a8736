// SPDX-License-Identifier: MIT
// The screen: bytes written at the cursor, its width, and the refreshes of
// the line editor, bytes and cursor moves given at once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace skymarks {

/// What one refresh of a screen shows, gathered so that it goes out in one
/// write: bytes, with cursor moves among them.
struct ScreenUpdate {
  /// Up `rowsUp` rows (0: stays in its row), then to `column` (1-based) of
  /// that row, made before byte `before` of `bytes`. A cursor waiting to wrap
  /// after the last column stands in the last column of its row.
  struct Move {
    size_t before = 0;
    int rowsUp = 0;
    int column = 1;
  };
  std::string bytes;
  std::vector<Move> moves;  // in the order of `before`
};

/// Appends `more` to what `update` shows.
inline void addBytes(ScreenUpdate& update, std::string_view more) { update.bytes += more; }
/// Appends a cursor move (see ScreenUpdate::Move) to what `update` shows.
inline void addMove(ScreenUpdate& update, int rowsUp, int column) {
  update.moves.push_back(ScreenUpdate::Move{update.bytes.size(), rowsUp, column});
}
inline bool isEmpty(const ScreenUpdate& update) { return update.bytes.empty() && update.moves.empty(); }

class Screen {
 public:
  virtual ~Screen() = default;
  /// True when the output is a terminal a person looks at.
  virtual bool isTerminal() const = 0;
  /// True when the bytes written are taken as UTF-8 (Windows, which shows
  /// them through the console's Unicode calls): a character beyond ASCII,
  /// its sequence whole, takes one column. Elsewhere every byte takes one.
  virtual bool textIsUtf8() const { return false; }
  /// The width in columns, read again on every call (the terminal may have
  /// been resized); 80 when the output is no terminal or tells no width.
  virtual int width() = 0;
  /// Writes `bytes` as they are ("\n" ends a line), in one write. Raises the
  /// screen failure.
  virtual void write(std::string_view bytes) = 0;
  /// Shows `update`, its moves made where they stand among its bytes: in one
  /// write where the system moves the cursor by bytes. Raises the screen
  /// failure.
  virtual void show(const ScreenUpdate& update) = 0;
};

}  // namespace skymarks

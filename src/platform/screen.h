// The screen: bytes written at the cursor, its width, and cursor moves for
// the line editor.
#pragma once

#include <string_view>

namespace skymarks {

class Screen {
 public:
  virtual ~Screen() = default;
  /// True when the output is a terminal a person looks at.
  virtual bool isTerminal() const = 0;
  /// The width in columns, read again on every call (the terminal may have
  /// been resized); 80 when the output is no terminal or tells no width.
  virtual int width() = 0;
  /// Writes `bytes` as they are ("\n" ends a line). Raises the screen failure.
  virtual void write(std::string_view bytes) = 0;
  /// Moves the cursor up `rowsUp` rows (0: stays in its row), then to
  /// `column` (1-based) of that row. A cursor waiting to wrap after the last
  /// column stands in the last column of its row.
  virtual void moveCursor(int rowsUp, int column) = 0;
};

}  // namespace skymarks

#include "driver/console.h"

namespace skymarks {

void printLine(Console& console, TextView item) {
  console.printText(item);
  console.endLine();
}

void printLine(Console& console, TextView first, TextView second) {
  console.printText(first);
  console.printText(second);
  console.endLine();
}

}  // namespace skymarks

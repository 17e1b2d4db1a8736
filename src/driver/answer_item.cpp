// SPDX-License-Identifier: MIT
#include "driver/answer_item.h"

namespace skymarks {

TextView answerItem(TextView typedLine) {
  size_t i = 0;
  while (i < typedLine.size() && (typedLine[i] == ' ' || typedLine[i] == '\t' || typedLine[i] == '\n')) ++i;
  TextView rest = typedLine.substr(i);
  if (!rest.empty() && rest.front() == '"') {
    rest.remove_prefix(1);
    // A comma within the quotes stays in the answer.
    return rest.substr(0, rest.find('"'));
  }
  // Blanks before the comma stay too: "M31 ,x" gives "M31 " with its trailing blank.
  return rest.substr(0, rest.find(','));
}

}  // namespace skymarks

#include "text/text.h"

#include <gtest/gtest.h>

#include "text/failure.h"

namespace skymarks {
namespace {

int failureOf(void (*operation)()) {
  try {
    operation();
  } catch (const Failure& f) {
    return f.number;
  }
  return 0;
}

TEST(SliceText, TakesColumnsAndNeverPads) {
  const Text abc = "ABCDEF";
  EXPECT_EQ(sliceText(abc, 1, 3), "ABC");
  EXPECT_EQ(sliceText(abc, 5, 12), "EF");
  EXPECT_EQ(sliceText(abc, 6, 1), "F");
  EXPECT_EQ(sliceText(abc, 7, 1), "");
  EXPECT_EQ(sliceText(abc, 60, 9), "");
  EXPECT_EQ(sliceText(abc, 3, 0), "");
  EXPECT_EQ(failureOf([] { sliceText("ABCDEF", 0, 1); }), 5);
  EXPECT_EQ(failureOf([] { sliceText("ABCDEF", 1, -1); }), 5);
}

TEST(OverlayText, NeverChangesTheLength) {
  struct Case {
    int start, length;
    const char* replacement;
    const char* expected;
  } cases[] = {
      {2, 3, "xyz12", "AxyzEF"}, {5, 3, "xyz", "ABCDxy"}, {6, 3, "xyz", "ABCDEx"}, {7, 3, "xyz", "ABCDEF"},
      {60, 3, "xyz", "ABCDEF"},  {2, 12, "xy", "AxyDEF"}, {2, 0, "xyz", "ABCDEF"},
  };
  for (const Case& c : cases) {
    Text target = "ABCDEF";
    overlayText(target, c.start, c.length, c.replacement);
    EXPECT_EQ(target, c.expected) << c.start << "," << c.length << "," << c.replacement;
  }
  Text empty;
  overlayText(empty, 1, 3, "xyz");
  EXPECT_EQ(empty, "");
  Text target = "ABCDEF";
  EXPECT_THROW(overlayText(target, 0, 3, "xyz"), Failure);
  EXPECT_EQ(target, "ABCDEF");
}

}  // namespace
}  // namespace skymarks

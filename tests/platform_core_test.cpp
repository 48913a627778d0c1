// The toolkit-free parts of the platform: layout lookup and window placement.
#include <gtest/gtest.h>

#include "geometry.h"
#include "resources.h"

namespace {

TEST(FitOnScreen, KeepsOrMovesTheStoredPosition) {
  struct Row {
    int screenWidth, screenHeight;
    TPoint expected;
  };
  const Row rows[] = {
      {1920, 1080, {1025, 375}},  // fits: kept
      {1298, 615, {1025, 375}},   // fits exactly
      {1280, 1024, {1007, 375}},  // too narrow: moved left just enough
      {1024, 600, {751, 360}},    // too narrow and too low
      {200, 100, {0, 0}},         // smaller than the window: top-left corner
  };
  for (const Row& row : rows)
    EXPECT_EQ(FitOnScreen({1025, 375}, 273, 240, row.screenWidth, row.screenHeight),
              row.expected)
        << row.screenWidth << " x " << row.screenHeight;
}

const TFormResource kLayout = {.Left = 1,
                               .Top = 2,
                               .Width = 3,
                               .Height = 4,
                               .ClientWidth = 3,
                               .ClientHeight = 4,
                               .Caption = "Test"};
const TFormResourceRegistration kRegister("TTESTFORM", kLayout);

TEST(FormResources, FoundByClassNameInAnyCase) {
  EXPECT_EQ(FindFormResource("TTestForm"), &kLayout);
  EXPECT_EQ(FindFormResource("TTESTFORM"), &kLayout);
  EXPECT_EQ(FindFormResource("TOtherForm"), nullptr);
}

TEST(FormResources, MissingLayoutIsAnErrorOnlyWhenRequired) {
  RequireDerivedFormResource = false;
  EXPECT_EQ(FormResourceFor("TOtherForm"), nullptr);
  RequireDerivedFormResource = true;
  EXPECT_EQ(FormResourceFor("TTestForm"), &kLayout);
  EXPECT_THROW(FormResourceFor("TOtherForm"), EResNotFound);
  RequireDerivedFormResource = false;
}

}  // namespace

/*
 * Lays the input box out at two heights and checks that the text view grows with the box while
 * both buttons keep their distance from its bottom edge.
 */
#include "web/chat/ZQRInputBox.h"

#include <gtest/gtest.h>

#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::web::chat {
namespace {

class ZQRInputBoxTest : public qf::testing::RuntimeFixture {};

TEST_F(ZQRInputBoxTest, ThePartsKeepToTheBottomAndTheBoxFillsTheHeight) {
  auto box = ZQRInputBox::make(320);
  EXPECT_EQ(box->emojiButton()->tag, 10);
  ASSERT_TRUE(box->emojiButton()->imageForState(0));
  EXPECT_EQ(box->emojiButton()->imageForState(0)->name(), "表情icon");
  EXPECT_EQ(box->textView()->returnKeyType, uikit::ReturnKeyType::Send);
  // A height of 45 gives a text view 33 high and buttons ending at 40.5; a height of 80 gives 68
  // and 75.5. The same box is reused, so the second round also proves that it lays out again.
  for (double height : {45.0, 80.0}) {
    SCOPED_TRACE(height);
    box->setFrame({0, 0, 320, height});
    box->layoutIfNeeded();
    EXPECT_EQ(box->textView()->frame(), (uikit::Rect{44, 6, 232, height - 12}));
    EXPECT_EQ(box->pictureButton()->frame().maxY(), height - 4.5);
    EXPECT_EQ(box->emojiButton()->frame().maxY(), height - 4.5);
    EXPECT_EQ(box->emojiButton()->frame().maxX(), 316);
  }
}

}  // namespace
}  // namespace qf::web::chat

/*
 * Loads the prompt row and checks its rounded, clipped label and that the padding added around the
 * shown text never leaks into the value read back.
 */
#include "web/chat/ZQRChatPromptCell.h"

#include <gtest/gtest.h>

#include "tests/support/runtime/RuntimeFixture.h"
#include "ui/categories/UIViewCorner.h"

namespace qf::web::chat {
namespace {

class ZQRChatPromptCellTest : public qf::testing::RuntimeFixture {};

TEST_F(ZQRChatPromptCellTest, PromptIsPaddedInARoundedLabel) {
  auto cell = ZQRChatPromptCell::load();
  ASSERT_TRUE(cell->promtLabel);
  EXPECT_EQ(cell->reuseIdentifier(), "ZQRChatPromptCell");
  EXPECT_EQ(uikit::layerCornerRadius(*cell->promtLabel), 5);
  EXPECT_TRUE(cell->promtLabel->clipsToBounds());
  // The empty prompt leaves a label of padding alone, yet labelPromptInfor() must still return an
  // empty text.
  for (const char* text : {"客服已接入", ""}) {
    cell->setLabelPromptInfor(text);
    EXPECT_EQ(cell->promtLabel->text(), std::string(" ") + text + "       ");
    EXPECT_EQ(cell->labelPromptInfor(), text);
  }
}

}  // namespace
}  // namespace qf::web::chat

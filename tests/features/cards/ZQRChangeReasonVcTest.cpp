/*
 * Checks the page on which a person picks why a card is being changed: five fixed reasons, or a
 * sixth row that reveals a box for their own words. Selecting a row writes the reason into the
 * shared parameters and decides whether the button is enabled; pressing the button settles the
 * final text and pushes the first photo page. The tests act through taps and typing, then compare
 * rows, box, parameters and button, because all four have to change together.
 */
#include "features/cards/ZQRChangeReasonVc.h"

#include <gtest/gtest.h>

#include "features/cards/SelectItem.h"
#include "features/cards/ZQRChangeCardMessageVcViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/features/cards/ChangeFlowFixture.h"
#include "ui/LongPressButton.h"

namespace qf::cards {
namespace {

using uikit::Color;
using uikit::driver::ScreenDriver;

class ReasonPageTest : public test::ChangeFlowFixture {
 protected:
  // The base fixture goes first because the page is pushed onto a navigation controller it
  // provides. The page gets its parameters before the push, as its view may load from then on.
  void SetUp() override {
    ChangeFlowFixture::SetUp();
    page = std::make_shared<ZQRChangeReasonVc>();
    page->param = std::make_shared<ChangeCardParamModel>();
    navs[0]->push(page, false);
    finish();
  }
  // Lets go of the page before the base fixture takes down what it was shown in.
  void TearDown() override {
    page.reset();
    ChangeFlowFixture::TearDown();
  }
  // Rows are found by tag, 100 for the first to 105 for the last. The result is null if there is
  // no such row or it has another type.
  std::shared_ptr<SelectItem> item(int index) {
    return std::dynamic_pointer_cast<SelectItem>(page->scroll->viewWithTag(100 + index));
  }
  void tapItem(int index) {
    tap(item(index));
    finish();
  }
  // Types into whatever the box already holds, so text from earlier calls stays unless the test
  // empties it first.
  void typeReason(const std::string& text) {
    tap(page->txtView);
    auto typed = ScreenDriver::type(text);
    ASSERT_TRUE(typed.ok) << typed.error;
    finish();
  }
  std::shared_ptr<ZQRChangeReasonVc> page;
};

TEST_F(ReasonPageTest, SixRowsUnderTheHintWithLinesButUnderTheLast) {
  EXPECT_FALSE(ScreenDriver::findByText(ZQRChangeReasonVc::kHint).empty());
  for (int i = 0; i < 6; ++i) {
    auto row = item(i);
    ASSERT_TRUE(row) << i;
    // Rows follow each other without gaps: the first starts at 44.5 and the sixth at 44.5 + 45 * 5
    // = 269.5.
    EXPECT_DOUBLE_EQ(row->frame().y(), 44.5 + 45 * i);
    EXPECT_EQ(row->frame().height(), 45);
    EXPECT_EQ(row->lab->text(), ZQRChangeReasonVc::reasons()[static_cast<size_t>(i)]);
    // The bottom line is the row's only plain subview besides the mark and the text.
    size_t lines = 0;
    for (const auto& sub : row->subviews())
      if (sub->frame().height() == 0.5 && sub->frame().x() == 16) ++lines;
    // The first five rows have one separator each and the sixth has none.
    EXPECT_EQ(lines, i < 5 ? 1u : 0u) << i;
  }
  EXPECT_EQ(page->txtView->layer()->opacity, 0);
  EXPECT_EQ(page->txtView->text(), ZQRChangeReasonVc::kPlaceholder);
  // Faded out through its layer, the own-reason box is not on screen and takes no finger.
  EXPECT_TRUE(ScreenDriver::findByText(ZQRChangeReasonVc::kPlaceholder).empty());
  EXPECT_FALSE(ScreenDriver::tapView(page->txtView).ok);
  EXPECT_EQ(page->press->frame().y(), page->txtView->frame().maxY() + 30);
  EXPECT_FALSE(page->press->enabled());
}

// The steps build on each other, so their order matters: a second tap on a row deselects it, and
// text typed under the last row survives a detour to another reason.
TEST_F(ReasonPageTest, SelectionDrivesColoursReasonAndButton) {
  struct Step {
    const char* name;
    std::function<void()> act;
    int selected;  // -1: none
    bool textShown;
    std::optional<std::string> reason;
    bool enabled;
  };
  // Selecting the last row with no text stores its own label and keeps the button off. Once text
  // exists, coming back to that row stores the text instead.
  const std::vector<Step> steps{
      {"lost card", [&] { tapItem(1); }, 1, false, "原卡已挂失", true},
      {"lost card again", [&] { tapItem(1); }, -1, false, std::nullopt, false},
      {"other", [&] { tapItem(5); }, 5, true, "其它", false},
      {"typed", [&] { typeReason("卡片被吞"); }, 5, true, "其它", true},
      {"cancelled card", [&] { tapItem(2); }, 2, false, "原卡已注销", true},
      {"other again", [&] { tapItem(5); }, 5, true, "卡片被吞", true},
      {"other off", [&] { tapItem(5); }, -1, true, std::nullopt, false},
      {"typing again", [&] { typeReason("了"); }, -1, true, std::nullopt, true},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    s.act();
    for (int i = 0; i < 6; ++i) {
      const bool on = i == s.selected;
      EXPECT_EQ(item(i)->selected(), on) << i;
      EXPECT_EQ(item(i)->backgroundColor, on ? Color::rgb(37, 145, 255) : Color::white()) << i;
      EXPECT_EQ(item(i)->lab->textColor, on ? Color::white() : Color::rgb(51, 51, 51)) << i;
    }
    EXPECT_EQ(page->txtView->layer()->opacity != 0, s.textShown);
    EXPECT_EQ(page->param->reason, s.reason);
    EXPECT_EQ(page->press->enabled(), s.enabled);
  }
  // With "其它" deselected but its text shown, the typed text is submitted.
  tap(page->press);
  finish();
  // The reason was empty until the press, which fills it with the text typed in two goes.
  EXPECT_EQ(page->param->reason, "卡片被吞了");
  auto photos = topAs<ZQRChangeCardMessageVcViewController>();
  ASSERT_TRUE(photos);
  EXPECT_EQ(photos->param, page->param);
  // Tells the photo page that it is the first of its two instances.
  EXPECT_FALSE(photos->isPushNextVc);
}

// Length is counted in UTF-16 units, not characters or bytes: an emoji takes two, so 30 of them
// make exactly 60 and pass, while 31 make 62 and fail.
TEST_F(ReasonPageTest, TheOwnReasonIsOneToSixtyUnits) {
  tapItem(5);
  struct Case {
    const char* name;
    std::string text;
    bool ok;
  };
  std::string emoji30;
  for (int i = 0; i < 30; ++i) emoji30 += "\xF0\x9F\x98\x80";
  const std::vector<Case> cases{{"60 units", std::string(60, 'a'), true},
                                {"61 units", std::string(61, 'a'), false},
                                {"30 emoji", emoji30, true},
                                {"31 emoji", emoji30 + "\xF0\x9F\x98\x80", false}};
  typeReason("x");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the box so that each case is measured on its own text alone.
    page->txtView->setText("");
    typeReason(c.text);
    EXPECT_EQ(page->txtOk(), c.ok);
    EXPECT_EQ(page->press->enabled(), c.ok);
  }
}

// The emoji is accepted while typing and counts towards the button, but is removed when the reason
// is stored on the press.
TEST_F(ReasonPageTest, AnOwnReasonIsSubmittedWithoutItsEmoji) {
  tapItem(5);
  typeReason("卡丢了\xF0\x9F\x98\xA2");
  ASSERT_TRUE(page->press->enabled());
  tap(page->press);
  finish();
  EXPECT_EQ(page->param->reason, "卡丢了");
  EXPECT_TRUE(topAs<ZQRChangeCardMessageVcViewController>());
}

}  // namespace
}  // namespace qf::cards

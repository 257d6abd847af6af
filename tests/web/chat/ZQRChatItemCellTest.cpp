/*
 * Puts real chat rows on a window and checks what a user would see and touch: send state icon,
 * bubble place and colour, avatars, inline images, links and the resend question. The fixture
 * builds a navigation stack in a key window, because taps, alerts and pushed pages need a live
 * view tree. Cases make a model with textModel(), then shown() measures it, gives the measured
 * height to a new cell and lays the window out before frames are read. Models are shared with
 * their cell, so a case changes the model and calls setModle() again to refresh the row.
 */
#include "web/chat/ZQRChatItemCell.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/runtime/Device.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/support/runtime/RuntimeFixture.h"
#include "tests/support/ui/RecordingImageLoader.h"
#include "web/ZQRWebViewController.h"

namespace qf::web::chat {
namespace {

using uikit::driver::ScreenDriver;
using ModelPtr = std::shared_ptr<ZQRChatAcceptModel>;

// Builds a row's model without a chat page or a server. The default text matters to the resend
// case, which reads it back at its end to show that a failed send leaves the content as it was.
ModelPtr textModel(int64_t type, int64_t state, std::string text = "你好") {
  auto model = ZQRChatAcceptModel::make();
  model->type = type;
  model->setContent(std::move(text));
  model->setSendSucessState(state);
  return model;
}

class ZQRChatItemCellTest : public qf::testing::RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    uikit::Application::reset();
    uikit::ImageLoader::setShared(std::make_shared<uikit::RecordingImageLoader>());
    root = std::make_shared<uikit::ViewController>();
    stack = std::make_shared<uikit::NavigationController>(root);
    window = std::make_shared<uikit::Window>(uikit::Screen::bounds());
    window->setRootViewController(stack);
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    // The views are released before Application::reset(), so the application state is cleared with
    // no fixture window still held here.
    window.reset();
    stack.reset();
    root.reset();
    uikit::Application::reset();
    RuntimeFixture::TearDown();
  }
  // Measuring comes first because heightForModel() also writes the text width into the model's
  // originlwdith, which the bubble's position depends on. The width given is that of the bubble
  // area: on a screen 375 wide, 375 - 64 - 46 = 265.
  std::shared_ptr<ZQRChatItemCell> shown(const ModelPtr& model) {
    const double width = uikit::Screen::width();
    const double height = ZQRChatItemCell::heightForModel(*model, width - 64 - 46);
    auto cell = ZQRChatItemCell::load();
    cell->setFrame({0, 80, width, height});
    cell->setModle(model);
    root->view()->addSubview(cell);
    window->layoutIfNeeded();
    return cell;
  }
  // Holds the touch for 0.6 seconds on the fixture's clock so that it counts as a long press, then
  // gives a second for a push to finish. A failed ASSERT leaves only this helper, so the calling
  // case goes on to its own checks.
  void longPress(const std::shared_ptr<uikit::RichLinkLabel>& label, uikit::Point at) {
    ASSERT_TRUE(uikit::TouchInjector::began(label, at));
    loop().advance(0.6);
    uikit::TouchInjector::ended(label, at);
    loop().advance(1);
  }

  std::shared_ptr<uikit::ViewController> root;
  std::shared_ptr<uikit::NavigationController> stack;
  std::shared_ptr<uikit::Window> window;
};

TEST_F(ZQRChatItemCellTest, SendStatesShowOnlyOnTheUsersOwnTexts) {
  // Type 1005 is the user's own text: state 0 shows the icon with a running spinner, 1 hides the
  // icon, 2 shows the failure image and makes it tappable. Type 2007 shows no state at all, even
  // with a state of 2.
  struct Case {
    int64_t type;
    int64_t state;
    bool icon;
    bool spinner;
    bool failedImage;
  } cases[] = {
      {1005, 0, true, true, false},  {1005, 1, false, false, false}, {1005, 2, true, false, true},
      {2007, 0, false, false, false}, {2007, 2, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.state));
    auto cell = shown(textModel(c.type, c.state));
    EXPECT_EQ(!cell->imageState->hidden, c.icon);
    EXPECT_EQ(cell->imageState->userInteractionEnabled, c.failedImage);
    auto spinner = cell->spinner();
    // A row that never needed a spinner may have none, so the pointer is tested before its flags
    // are read.
    EXPECT_EQ(spinner && spinner->isAnimating() && !spinner->hidden, c.spinner);
    if (c.spinner) {
      EXPECT_EQ(spinner->tag, 101);
      EXPECT_EQ(spinner->center(), (uikit::Point{16, 16}));
    }
    auto image = cell->imageState->image();
    EXPECT_EQ(image ? image->name() : "", c.failedImage ? "发送失败" : "");
    cell->removeFromSuperview();
  }
  // One cell through 0, 2 and 1: the spinner is made once and stopped.
  auto model = textModel(1005, 0);
  auto cell = shown(model);
  auto first = cell->spinner();
  model->setSendSucessState(2);
  cell->setModle(model);
  EXPECT_FALSE(first->isAnimating());
  EXPECT_TRUE(first->hidden);
  // The tap proves that the failed icon is live in state 2. The question it opens is cancelled at
  // once, so no alert is left over the row for the steps that follow.
  EXPECT_TRUE(ScreenDriver::tapView(cell->imageState));
  ASSERT_TRUE(ScreenDriver::tapAlertButton("取消"));
  model->setSendSucessState(1);
  cell->setModle(model);
  EXPECT_TRUE(cell->imageState->hidden);
  EXPECT_EQ(cell->spinner(), first);
}

TEST_F(ZQRChatItemCellTest, BubblesSitAgainstTheirAvatarInTheirColour) {
  const double width = uikit::Screen::width();
  auto mine = shown(textModel(1005, 1, "早上好"));
  // The user's bubble is pushed right by whatever the text leaves free, less a gap of 10. On a
  // screen 375 wide a text measured at 100 gives 375 - 64 - 46 - 100 - 10 = 155, while the agent's
  // bubble below starts at a fixed 18.
  EXPECT_EQ(mine->leadingLeft->constant(), width - 64 - 46 - mine->modle()->originlwdith - 10);
  EXPECT_EQ(mine->contentLabel()->backgroundColor, uikit::Color::rgb(160, 231, 90));
  EXPECT_TRUE(mine->imageLeft->hidden);
  EXPECT_FALSE(mine->imageRight->hidden);
  EXPECT_EQ(mine->imageRightArrow->frame(), (uikit::Rect{-22.5, 10, 10, 20}));
  EXPECT_EQ(mine->imageRightArrow->image()->name(), "对话框-我");
  EXPECT_EQ(mine->imageRight->image()->name(), "你头像");
  auto theirs = shown(textModel(2007, 1, "您好"));
  EXPECT_EQ(theirs->leadingLeft->constant(), 18);
  EXPECT_EQ(theirs->contentLabel()->backgroundColor, uikit::Color::white());
  EXPECT_TRUE(theirs->imageRight->hidden);
  EXPECT_FALSE(theirs->imageLeftArrow->hidden);
  EXPECT_EQ(theirs->imageLeftArrow->frame(), (uikit::Rect{50.5, 10, 10, 20}));
  EXPECT_EQ(theirs->contentLabel()->layer()->borderWidth, 1);
  EXPECT_EQ(theirs->contentLabel()->layer()->borderColor, uikit::Color::rgb(209, 209, 209));
}

// Each text row shows its speaker's avatar 40 points square, 10 in from
// its edge of the screen: the user's own as much as the agent's.
TEST_F(ZQRChatItemCellTest, BothSpeakersAvatarsAreFortyPointsSquareOnEachScreen) {
  for (auto size : {platform::Device::ScreenSize::Medium375x667, platform::Device::ScreenSize::Small320x568}) {
    platform::Device::current().selectScreen(size);
    // SetUp sized the window for the screen chosen at that time, so it must be resized after a new
    // screen is selected or the rows would be laid out in the old width.
    window->setFrame(uikit::Screen::bounds());
    const double w = uikit::Screen::width();
    SCOPED_TRACE(w);
    // The user's avatar is placed from the right edge: x is 375 - 50 = 325 on the medium screen
    // and 320 - 50 = 270 on the small one. The agent's stays at 10 on both.
    struct Row {
      int64_t type;
      uikit::Rect avatar;
    } rows[] = {{1005, {w - 50, 10, 40, 40}}, {2007, {10, 10, 40, 40}}};
    for (const auto& r : rows) {
      SCOPED_TRACE(r.type);
      auto cell = shown(textModel(r.type, 1, "早上好，我想问一下这个产品的起投金额"));
      auto avatar = r.type == 1005 ? cell->imageRight : cell->imageLeft;
      EXPECT_EQ(avatar->frame(), r.avatar);
      // A right frame does not prove that the avatar is shown, since it could be hidden or
      // covered, so the driver's list of visible views is asked as well.
      auto seen = ScreenDriver::visibleViews();
      EXPECT_NE(std::find(seen.begin(), seen.end(), avatar), seen.end()) << ScreenDriver::dump();
      cell->removeFromSuperview();
    }
  }
}

TEST_F(ZQRChatItemCellTest, OnlyListedCodesBecomeImages) {
  struct Case {
    const char* text;
    std::vector<std::string> images;
  } cases[] = {
      {"好[微笑]了[飞吻]", {"ClippedExpression.bundle/Expression_1", "ClippedExpression.bundle/Expression_75"}},
      {"[abc] 与 [a b]", {}},
      {"[OK]", {"ClippedExpression.bundle/Expression_69"}},
  };
  for (const auto& c : cases) {
    auto cell = shown(textModel(2007, 1, c.text));
    EXPECT_EQ(cell->contentLabel()->attachmentNames(), c.images) << c.text;
  }
  // Being shaped like a code and being listed are separate tests. "[abc]" passes the shape test
  // here, yet above it stays plain text because no image is listed for it. A space, a comma or an
  // empty pair of brackets already fails the shape.
  struct Code {
    const char* text;
    bool code;
  } codes[] = {{"[abc]", true}, {"[微笑]", true}, {"[a b]", false}, {"[a,b]", false}, {"[]", false}, {"abc", false}};
  for (const auto& c : codes) EXPECT_EQ(ZQRChatItemCell::isExpressionCode(c.text), c.code) << c.text;
}

TEST_F(ZQRChatItemCellTest, HeightIsMeasuredWithinTheBubbleAreaAndRepeats) {
  for (const char* text : {"短", "一段很长的文字，一段很长的文字，一段很长的文字，一段很长的文字，一段很长的文字[微笑]"}) {
    auto model = textModel(1005, 1, text);
    const double height = ZQRChatItemCell::heightForModel(*model, 265);
    // The text may use the area less 24 for padding, so at most 265 - 24 = 241.
    EXPECT_LE(model->originlwdith, 265 - 24);
    EXPECT_GT(model->originlwdith, 0);
    EXPECT_EQ(model->dealWithHeight, height);
    const double width = model->originlwdith;
    // A second measurement of the same model must give the same height and width. A method that
    // built on the stored values instead of starting from the text would drift here each time a
    // row is measured again.
    EXPECT_EQ(ZQRChatItemCell::heightForModel(*model, 265), height);
    EXPECT_EQ(model->originlwdith, width);
    EXPECT_EQ(ZQRChatItemCell::heightForExpressionText(ZQRChatItemCell::expressionText(text), 265), height);
  }
}

TEST_F(ZQRChatItemCellTest, ALongPressedLinkOpensTheWebPage) {
  auto cell = shown(textModel(2007, 1, "见 www.a.cn 或 13800000000 或 kf@quor.cn"));
  auto label = cell->contentLabel();
  auto web = label->pointOfText("www.a.cn");
  auto phone = label->pointOfText("13800000000");
  auto mail = label->pointOfText("kf@quor.cn");
  ASSERT_TRUE(web && phone && mail) << ScreenDriver::dump();
  // Without a delegate nothing is pushed.
  longPress(label, *web);
  EXPECT_EQ(stack->viewControllers().size(), 1u);
  cell->setDelegate(stack);
  // Web address, phone number and mail address all open the web page with the pressed text as its
  // url, without a scheme being added.
  for (auto [at, address] :
       {std::pair{*web, "www.a.cn"}, std::pair{*phone, "13800000000"}, std::pair{*mail, "kf@quor.cn"}}) {
    longPress(label, at);
    auto page = std::dynamic_pointer_cast<ZQRWebViewController>(stack->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->url(), address);
    EXPECT_EQ(page->title(), "");
    EXPECT_EQ(stack->viewControllers().size(), 2u);
    // Popping brings the stack back to its root alone, so that a count of 2 in the next round
    // means exactly one new page.
    stack->pop(false);
    loop().advance(1);
  }
  // The state icon's tap does not take touches that land on a link.
  uikit::Touch touch;
  touch.location = label->convertPointTo(*web, nullptr);
  EXPECT_FALSE(cell->gestureRecognizerShouldReceiveTouch(*cell->imageState->gestureRecognizers().front(), touch));
}

TEST_F(ZQRChatItemCellTest, ResendQuestionKeepsOrRestartsAFailedText) {
  auto model = textModel(1005, 0);
  auto cell = shown(model);
  // The row is first shown as sending and only then failed, so the spinner already exists when the
  // resend starts it again.
  model->setSendSucessState(2);
  cell->setModle(model);
  ASSERT_TRUE(ScreenDriver::tapView(cell->imageState));
  ASSERT_FALSE(ScreenDriver::findByText("重发该消息？").empty());
  ASSERT_TRUE(ScreenDriver::tapAlertButton("取消"));
  // Cancelling must leave the failed state alone, since the same icon has to answer the second
  // tap.
  EXPECT_EQ(model->sendSucessState(), 2);
  ASSERT_TRUE(ScreenDriver::tapView(cell->imageState));
  ASSERT_TRUE(ScreenDriver::tapAlertButton("重发"));
  // The row shows sending again although the model already reads 2 further down: this case has not
  // called setModle() after the resend, so the cell still shows what the tap gave it.
  EXPECT_TRUE(cell->spinner()->isAnimating());
  EXPECT_FALSE(cell->imageState->hidden);
  EXPECT_TRUE(cell->imageState->userInteractionEnabled);
  EXPECT_FALSE(cell->imageState->image());
  // The text went to the engine, which without a chat page fails it at once.
  EXPECT_EQ(model->sendSucessState(), 2);
  EXPECT_EQ(model->content(), "你好");
}

}  // namespace
}  // namespace qf::web::chat

/*
 * Runs the feedback page against a scripted server and checks what a user would see and what is
 * sent. Each test presents a fresh page through present(), puts text in or taps, then looks at
 * recorded requests, alerts and the page's own views. The answer for the feedback path has to be
 * scripted before the submit button is tapped, since the tap sends the request. After each step
 * the main loop and the clock must be moved on by settle() and advance(), or the views are read
 * too early.
 */
#include <gtest/gtest.h>

#include <string>

#include "features/mine/ZQRFeedbackVC.h"
#include "platform/crypto/Crypto.h"
#include "platform/runtime/Bundle.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/runtime/Device.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "tests/features/mine/MinePageFixture.h"
#include "ui/LongPressButton.h"
#include "ui/UIPlaceHolderTextView.h"

namespace qf::mine::test {
namespace {

const std::string kFeedbackPath = "/api/content/feedback";

class ZQRFeedbackVCTest : public MinePageFixture {
 protected:
  // Made by name and presented, as the Mine tab and the web pages do.
  std::shared_ptr<ZQRFeedbackVC> present() {
    auto made = platform::ClassRegistry::shared().create<uikit::ViewController>("ZQRFeedbackVC");
    auto page = std::dynamic_pointer_cast<ZQRFeedbackVC>(made);
    EXPECT_TRUE(page);
    if (!page) return nullptr;
    nav->topViewController()->present(page, false);
    settle();
    // Moves the clock on so that the presentation is over before a test taps or types.
    advance(0.5);
    return page;
  }
  // The ASSERT here leaves just this helper, not the calling test, so a test that depends on the
  // keyboard checks isFirstResponder() again.
  void focus(const std::shared_ptr<ZQRFeedbackVC>& page) {
    ASSERT_TRUE(ScreenDriver::tapView(page->mTextView).ok);
    settle();
  }
  static std::string chars(size_t n) { return std::string(n, 'a'); }
  // The alert of an info message once it has faded in, closed again.
  bool alerted(const std::string& text) {
    settle();
    advance(0.3);
    // Read before the clock moves on by 3 seconds: by then the alert is gone, which keeps it from
    // covering the next tap or being found by a later check.
    bool shown = shows(text);
    advance(3);
    settle();
    return shown;
  }
};

// The accepted range is 15 to 150 units. Thirteen letters and the emoji make 13 + 2 = 15 units but
// 14 code points, so a count by code points would wrongly refuse the second case.
TEST_F(ZQRFeedbackVCTest, LengthsInUtf16UnitsGateTheSubmission) {
  struct Case {
    const char* name;
    std::string text;
    bool sent;
  };
  const std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 units
  const Case cases[] = {
      {"14", chars(14), false},
      {"15 with an emoji", chars(13) + emoji, true},
      {"pasted 151", chars(151), false},
  };
  // Requests of earlier cases stay in the record, so the expected number is a running total: 0
  // after the first case, 1 after the second and still 1 after the third.
  size_t sent = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = present();
    ASSERT_TRUE(page);
    // insertText() stands for a paste: it gets past the limit that stops typing, as the next check
    // shows with 151 letters. The length therefore has to be tested again on submission.
    page->mTextView->insertText(c.text);
    EXPECT_EQ(page->mTextView->text(), c.text);
    reply(kFeedbackPath, nullptr);
    tapText("提交");
    if (c.sent) {
      ++sent;
      awaitRequests(kFeedbackPath, sent);
    } else {
      EXPECT_TRUE(alerted(ZQRFeedbackVC::kLengthMessage));
    }
    EXPECT_EQ(requestsTo(kFeedbackPath).size(), sent);
    // Closes the page whether it shows the form or the thank-you view, so the next case starts
    // from the tab page.
    page->dismiss(false);
    settle();
    advance(1);
  }
}

TEST_F(ZQRFeedbackVCTest, TypingStopsAt150AndReturnOnlyClosesTheKeyboard) {
  auto page = present();
  ASSERT_TRUE(page);
  focus(page);
  ASSERT_TRUE(page->mTextView->isFirstResponder());
  // Fills the field to exactly the limit without typing. The "b" then goes through the keyboard,
  // is refused as number 151 and raises its own message, not the one for a bad length on
  // submission.
  page->mTextView->insertText(chars(150));
  ASSERT_TRUE(ScreenDriver::type("b").ok);
  EXPECT_EQ(page->mTextView->text(), chars(150));
  EXPECT_TRUE(alerted(ZQRFeedbackVC::kTooLongMessage));
  // Deleting must still work at the limit, or a full field could not be corrected.
  EXPECT_TRUE(page->mTextView->deleteBackward());
  EXPECT_EQ(page->mTextView->text(), chars(149));
  // With 149 letters there is room for one more, so the unchanged text shows that the newline is
  // dropped for being the return key and not for the limit.
  ASSERT_TRUE(ScreenDriver::type("\n").ok);
  EXPECT_FALSE(page->mTextView->isFirstResponder());
  EXPECT_EQ(page->mTextView->text(), chars(149));
}

TEST_F(ZQRFeedbackVCTest, ASignedGetThenTheThankYouView) {
  auto page = present();
  ASSERT_TRUE(page);
  // Eighteen characters of one UTF-16 unit each, so the text lies inside the accepted range.
  const std::string text = "这是一条足够长的意见反馈内容用于测试";
  page->mTextView->insertText(text);
  reply(kFeedbackPath, nullptr);
  // Cleared right before the tap so that the loop over the lines below judges what the submission
  // itself logs.
  loggerLines.clear();
  tapText("提交");
  awaitRequests(kFeedbackPath, 1);
  auto request = requestsTo(kFeedbackPath).front();
  EXPECT_EQ(request.method, "GET");
  auto params = request.paramMap();
  EXPECT_EQ(params["version"], "v1");
  EXPECT_EQ(params["token"], "tk123");
  EXPECT_EQ(params["content"], text);
  // The signature hashes the values without their names, in the order content, token, version,
  // which is the alphabetical order of the keys. Changing the order or adding a parameter changes
  // the hash.
  EXPECT_EQ(params["appKey"], platform::crypto::sha512Hex(text + "tk123v1"));
  // What the user wrote must not reach the log, not even as part of a logged request.
  for (const auto& line : loggerLines) EXPECT_EQ(line.find(text), std::string::npos) << line;
  EXPECT_EQ(statistics("IdMineFeedbackCommitClick"), 1u);
  // The form is taken out of the view tree rather than covered, so its submit button can no longer
  // be found.
  EXPECT_FALSE(page->mScrollView->superview());
  EXPECT_TRUE(shows("感谢您的反馈！"));
  EXPECT_FALSE(shows("提交"));
  tapText("完成");
  EXPECT_FALSE(nav->topViewController()->presentedViewController());
}

TEST_F(ZQRFeedbackVCTest, AFailureKeepsTheTextAndTheForm) {
  auto page = present();
  ASSERT_TRUE(page);
  const std::string text = chars(20);
  page->mTextView->insertText(text);
  fail(kFeedbackPath, "服务繁忙");
  tapText("提交");
  awaitRequests(kFeedbackPath, 1);
  EXPECT_TRUE(alerted("服务繁忙"));
  // The button has to leave its requesting state and get its title back, so that the user can send
  // the kept text again.
  EXPECT_FALSE(page->mButton->isRequesting());
  EXPECT_EQ(page->mButton->titleForState(uikit::Normal), "提交");
  EXPECT_EQ(page->mTextView->text(), text);
  EXPECT_TRUE(page->mScrollView->superview());
}

TEST_F(ZQRFeedbackVCTest, HotlinesOfTheStringTableAskBeforeDialingAndCloseDismisses) {
  auto page = present();
  ASSERT_TRUE(page);
  // The same numbers as the help page and the footers show.
  const std::string left = platform::Bundle::main().localizedString("hotline_left");
  const std::string right = platform::Bundle::main().localizedString("hotline_right");
  // A lookup that hands back its own key would mean the entry is absent, and the taps below would
  // then search for a key instead of a number.
  ASSERT_NE(left, "hotline_left");
  ASSERT_NE(right, "hotline_right");
  tapText(left);
  EXPECT_TRUE(shows("客服电话"));
  tapText("取消");
  tapText(right);
  EXPECT_TRUE(shows("客服电话"));
  tapText("呼叫");
  ASSERT_FALSE(uikit::Application::shared().openedURLs().empty());
  std::string digits;
  // The number is shown with dashes but dialed without them: 12-34 would become tel:1234.
  for (char c : right) {
    if (c != '-') digits += c;
  }
  EXPECT_EQ(uikit::Application::shared().openedURLs().back(), "tel:" + digits);
  tapText("关闭");
  EXPECT_FALSE(nav->topViewController()->presentedViewController());
}

TEST_F(ZQRFeedbackVCTest, TheSmallestScreenHasTheCompactForm) {
  // The screen is chosen before the page is made, so the page is built and laid out for 320 by 480
  // from the start.
  platform::Device::current().selectScreen(platform::Device::ScreenSize::Tiny320x480);
  auto page = present();
  ASSERT_TRUE(page);
  // Forces the pending layout, so the frames read below are final.
  page->view()->layoutIfNeeded();
  ASSERT_TRUE(page->feedBackImageView->image());
  EXPECT_EQ(page->feedBackImageView->image()->name(), "feedBackiPhone4");
  EXPECT_EQ(page->feedBackImageView->frame().height(), 64);
  EXPECT_EQ(page->feedBackImageView->frame().y(), 80);
  EXPECT_FALSE(page->labelInfor->superview());
  EXPECT_FALSE(page->labelTitle->hidden);
  page->dismiss(false);
  settle();
  // The current device is shared state, and other page tests expect frames for 375 by 667, so the
  // size is put back.
  platform::Device::current().selectScreen(platform::Device::ScreenSize::Medium375x667);
}

}  // namespace
}  // namespace qf::mine::test

/*
 * Tests the certification page on the first tab's navigation stack in its two uses: kind 0
 * certifies a user and goes on to the trade password, kind 1 checks the identity before a password
 * reset. open() pushes a configured page, fill() types through the keyboard, and the tests then
 * press the button and check the request, the hints or the page on top. Replies come from
 * certReply and cardsReply, which the routes look up at request time, so a test can change them
 * between steps. Completion calls land in completes in the order they arrive.
 */
#include <gtest/gtest.h>

#include "features/cards/InPutView.h"
#include "network/Functions.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "session/CheckObject.h"
#include "session/MesCodeBtn.h"
#include "session/SafeHandle.h"
#include "session/WebContainer.h"
#include "session/ZQRBindMark.h"
#include "session/ZQRNameCertifyVc.h"
#include "session/ZQRPassVc.h"
#include "shell/services/ZQRConstant.h"
#include "tests/session/pages/PagesFixture.h"
#include "ui/LongPressButton.h"

namespace qf::session::test {
namespace {

using nlohmann::json;
constexpr const char* kCert = "/api/user/certAndBind";
constexpr const char* kIdentity = "/api/user/setupTradePasswordCertification";
constexpr const char* kCards = "/api/user/myCards/";
// The check character fits: the weighted sum of the first 17 digits is 167, and 167 mod 11 = 2
// stands for X. The bad ID further down differs from this one in that last character alone.
constexpr const char* kValidId = "11010519491231002X";

// Records the web pages the agreement links ask for.
struct RecordingWebContainer : WebContainer {
  std::vector<std::pair<std::string, std::string>> opened;
  std::shared_ptr<uikit::ViewController> createWebViewWithUrl(const std::string& url,
                                                              const std::string& title) override {
    opened.emplace_back(url, title);
    // A new controller for each call, so that two links leave two more pages on the stack.
    return std::make_shared<uikit::ViewController>();
  }
  void resetWebViewUserAgent() override {}
  bool isUserStatusReadyForWebView() override { return true; }
  void updateUserStatusForWebView() override {}
};

class NameCertifyTest : public PagesFixture {
 protected:
  void SetUp() override {
    PagesFixture::SetUp();
    recordStatistics();
    // The route calls the member at request time and holds no copy, so a later assignment takes
    // effect. The backend answers on its own thread: assign only while no request to this path is
    // under way.
    route(kCert, [this](const qf::testing::RecordedRequest&) { return certReply(); });
    route(kIdentity, [](const qf::testing::RecordedRequest&) { return ok({{"result", true}}); });
    route(kCards, [this](const qf::testing::RecordedRequest&) { return cardsReply(); });
    // The tab's root plays the page to return to, unless a test sets another.
    mark = navs[0]->viewControllers().front();
  }
  void TearDown() override {
    // Takes a recording container out again, so that it does not reach the next test.
    setWebContainer(nullptr);
    PagesFixture::TearDown();
  }
  std::function<qf::testing::Reply()> certReply = [] {
    return ok({{"result", true}, {"ldResult", {{"ld", 1}}}});
  };
  std::function<qf::testing::Reply()> cardsReply = [] { return ok({{"result", json::array({{{"bankCardNoMask", "6222********6789"}}})}}); };

  // The settings are made before the push, which brings the page up with them. Passing false for
  // withComplete leaves the completion unset, the case in which the page itself has to go back to
  // markVc.
  std::shared_ptr<ZQRNameCertifyVc> open(int kind, bool withComplete = true) {
    auto page = std::make_shared<ZQRNameCertifyVc>();
    page->kind = kind;
    page->markVc = mark;
    page->mParam = {{"activity", "a1"}};
    // The qualified name selects the member of NameCertifyPage. The callback writes into this
    // fixture, so it must not run once the fixture is gone.
    if (withComplete)
      page->NameCertifyPage::completeBlock = [this](int result, const json& dic) { completes.emplace_back(result, dic); };
    navs[0]->push(page, false);
    settle();
    return page;
  }
  // Types into a row as the keyboard does.
  void fill(ZQRNameCertifyVc& page, int index, const std::string& text) {
    auto row = page.inputWithIndex(index);
    ASSERT_TRUE(row) << index;
    // The row must have the focus first, since typing goes to the first responder. A row that
    // already holds text has to be cleared by the caller.
    ASSERT_TRUE(row->filed()->becomeFirstResponder());
    ASSERT_TRUE(ScreenDriver::type(text).ok) << index;
  }
  // Needs the five rows of a user without a card on file; with one, row 4 is missing and the last
  // fill fails.
  void fillAll(ZQRNameCertifyVc& page) {
    fill(page, 0, "张三");
    fill(page, 1, kValidId);
    fill(page, 2, "6222020200112233");
    fill(page, 3, "13800138000");
    fill(page, 4, "123456");
  }
  // Null when another page is on top, so the tests also use it to tell whether the password step
  // was reached.
  std::shared_ptr<ZQRPassVc> passPage() const {
    return std::dynamic_pointer_cast<ZQRPassVc>(navs[0]->viewControllers().back());
  }

  std::shared_ptr<uikit::ViewController> mark;
  std::vector<std::pair<int, json>> completes;
};

// The flags decide how much is left to enter. With none set, the rows are empty and editable;
// position 2 fills name and ID and locks them; positions 1 and 2 together also fill card and
// phone, drop the code row and enable the button.
TEST_F(NameCertifyTest, PrefillFollowsTheUsersSetUp) {
  struct Case {
    const char* name;
    json info;
    std::vector<std::string> texts;  // rows 0 to 3 as shown
    bool editable;                   // rows 0 and 1
    bool codeRow;
    bool enabled;
  };
  const json card = {{"bankCardNoMask", "6222********1234"}, {"mobile", "13900001111"}};
  const std::vector<Case> cases{
      {"uncertified", {{"userProperties", userFlags({})}}, {"", "", "", ""}, true, true, false},
      {"certified without a card",
       {{"userProperties", userFlags({2})}, {"realUserName", "李四"}, {"cardId", "1101**********002X"}},
       {"李四", "1101**********002X", "", ""},
       false,
       true,
       false},
      {"certified with a card",
       {{"userProperties", userFlags({1, 2})},
        {"realUserName", "李四"},
        {"cardId", "1101**********002X"},
        {"defaultBankCard", card}},
       {"李四", "1101**********002X", network::Functions::bankCardNoWithStr("6222********1234"), "13900001111"},
       false,
       false,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    signIn(c.info);
    auto page = open(0);
    EXPECT_EQ(page->titleLabel()->text(), "实名认证");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(page->rowText(i), c.texts[i]) << i;
    EXPECT_EQ(page->inputWithIndex(0)->filed()->enabled(), c.editable);
    EXPECT_EQ(static_cast<bool>(page->inputWithIndex(4)), c.codeRow);
    EXPECT_EQ(page->press->enabled(), c.enabled);
    // Back to the root, so that the next case does not stack its page on this one.
    navs[0]->popToRoot(false);
    settle();
  }
  // Set up but without a trade password: straight on to the password, no request.
  auto page = open(0);
  // The login of the last case still holds, with positions 1 and 2 set and 6 not, and that is the
  // state this press starts from.
  page->press->sendActions(uikit::TouchUpInside);
  advance(1);
  auto pass = passPage();
  ASSERT_TRUE(pass);
  EXPECT_EQ(pass->kind, 5);
  // Counts from the start of the test, so it covers the cases above as well.
  EXPECT_EQ(requestsTo(kCert), 0u);
}

TEST_F(NameCertifyTest, ButtonNeedsEveryRowAndTheAgreement) {
  signIn({{"userProperties", userFlags({})}});
  auto page = open(0);
  fill(*page, 0, "张三");
  fill(*page, 1, kValidId);
  fill(*page, 2, "6222020200112233");
  fill(*page, 3, "13800138000");
  // Four filled rows out of five are not enough; the code in row 4 completes them.
  EXPECT_FALSE(page->press->enabled());
  fill(*page, 4, "123456");
  EXPECT_TRUE(page->press->enabled());
  // The row shows the 16 typed digits in groups of four.
  EXPECT_EQ(page->rowText(2), "6222 0202 0011 2233");
  // The agreement starts out ticked, so the first tap takes it away and the second gives it back.
  page->bind->mark->sendActions(uikit::TouchUpInside);
  EXPECT_FALSE(page->press->enabled());
  page->bind->mark->sendActions(uikit::TouchUpInside);
  EXPECT_TRUE(page->press->enabled());
}

// After the press the hints stand in the ID row, the phone row or both, the button is off and no
// request has gone out.
TEST_F(NameCertifyTest, BadRowsShowTheirHintsAndDisableTheButton) {
  signIn({{"userProperties", userFlags({})}});
  struct Case {
    const char* name;
    std::string id, phone;
    std::vector<std::string> hints;
  };
  // The bad phone starts with 2. In the last case the ID has 4 characters and the phone 10 digits
  // instead of 11.
  const std::vector<Case> cases{
      {"bad ID", "110105194912310021", "13800138000", {cards::InPutView::kIdHint}},
      {"bad phone", kValidId, "23800138000", {cards::InPutView::kPhoneHint}},
      {"both", "1234", "1380013800", {cards::InPutView::kIdHint, cards::InPutView::kPhoneHint}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = open(0);
    fill(*page, 0, "张三");
    fill(*page, 1, c.id);
    fill(*page, 2, "6222020200112233");
    fill(*page, 3, c.phone);
    fill(*page, 4, "123456");
    page->press->sendActions(uikit::TouchUpInside);
    settle();
    std::vector<std::string> hints;
    // Rows 1 and 3 hold the ID and the phone; reading them in this order gives a list that can be
    // compared with the expected hints.
    for (int i : {1, 3})
      if (auto row = std::dynamic_pointer_cast<cards::InPutView>(page->inputWithIndex(i)); !row->hint().empty())
        hints.push_back(row->hint());
    EXPECT_EQ(hints, c.hints);
    EXPECT_FALSE(page->press->enabled());
    EXPECT_EQ(requestsTo(kCert), 0u);
    // The hint goes, the row empties, and the next edit brings the button back.
    advance(3.5);
    // Looks at the row of the first expected hint, which is the ID row when both were wrong.
    EXPECT_TRUE(page->inputWithIndex(c.hints.front() == cards::InPutView::kIdHint ? 1 : 3)->text().empty());
    navs[0]->popToRoot(false);
    settle();
  }
  // An ID masked with "*" passes.
  signIn({{"userProperties", userFlags({2})}, {"realUserName", "李四"}, {"cardId", "1101**********002X"}});
  auto page = open(0);
  // Name and ID were filled in from the user info, so typing starts at row 2.
  fill(*page, 2, "6222020200112233");
  fill(*page, 3, "13800138000");
  fill(*page, 4, "123456");
  ASSERT_TRUE(page->press->enabled());
  page->press->sendActions(uikit::TouchUpInside);
  awaitRequests(kCert, 1);
  ASSERT_TRUE(lastTo(kCert)) << ScreenDriver::dump();
  // The mask goes out as it stands, stars included.
  EXPECT_EQ(lastTo(kCert)->paramMap()["cardId"], "1101**********002X");
}

TEST_F(NameCertifyTest, CertificationRequestAndTheSmsButton) {
  signIn({{"userProperties", userFlags({})}});
  route("/api/user/sendMessageCode", [](const qf::testing::RecordedRequest&) { return ok({{"result", true}}); });
  auto page = open(0);
  fillAll(*page);
  auto code = std::dynamic_pointer_cast<cards::InPutView>(page->inputWithIndex(4))->codeButton();
  ASSERT_TRUE(code);
  code->sendActions(uikit::TouchUpInside);
  awaitRequests("/api/user/sendMessageCode", 1);
  // The code button sits in row 4, but the number it sends is the one entered in row 3.
  EXPECT_EQ(lastTo("/api/user/sendMessageCode")->paramMap()["telephone"], "13800138000");
  EXPECT_EQ(statistics("IdRealNameShortMesShureClick"), 1u);
  page->press->sendActions(uikit::TouchUpInside);
  awaitRequests(kCert, 1);
  auto params = lastTo(kCert)->paramMap();
  // Sent without the spaces that the row shows between its groups.
  EXPECT_EQ(params["bankCardNo"], "6222020200112233");
  EXPECT_EQ(params["mobile"], "13800138000");
  EXPECT_EQ(params["userName"], "张三");
  // The page's mParam travels as JSON text. Parsing it before the comparison keeps spacing and key
  // order out of the test.
  EXPECT_EQ(json::parse(params["activityInfo"]), (json{{"activity", "a1"}}));
}

// The page keeps the outcome in resultDic: message and code of a failed request, the message of a
// refusal, or the ldResult of a pass. A missing message becomes an empty string, and an ldResult
// that is not an object becomes null.
TEST_F(NameCertifyTest, ResultsRouteToTheErrorInfoOrThePasswordStep) {
  struct Case {
    const char* name;
    std::function<qf::testing::Reply()> reply;
    json resultDic;
    bool passed;
  };
  // Code 3005 lies outside 400 to 599, so refused() sends it with HTTP status 200 and the body
  // alone tells of the failure.
  const std::vector<Case> cases{
      {"failed", [] { return refused("卡号有误", 3005); }, {{"message", "卡号有误"}, {"code", 3005}}, false},
      {"refused", [] { return ok({{"result", false}, {"message", "姓名不符"}}); }, {{"message", "姓名不符"}}, false},
      {"refused without a message", [] { return ok({{"result", false}}); }, {{"message", ""}}, false},
      {"passed", [] { return ok({{"result", true}, {"ldResult", {{"ld", 1}}}}); }, {{"ld", 1}}, true},
      {"passed without an ldResult object", [] { return ok({{"result", true}, {"ldResult", "x"}}); }, nullptr, true},
  };
  // The backend's request count runs on across the cases, so the third case waits for 3.
  size_t sent = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to run while the user info still loads, so that each case starts from an uncertified
    // user. That is why userInfoDown is set after it and cleared at the end of the loop.
    signIn({{"userProperties", userFlags({})}});
    // The reloads fail, so the flags seen are the page's own.
    userInfoDown = true;
    certReply = c.reply;
    completes.clear();
    // The statistics add up over the cases, so the check below compares with the count from before
    // this one.
    const size_t successes = statistics("IdRealNameSuccess");
    auto page = open(0);
    fillAll(*page);
    page->press->sendActions(uikit::TouchUpInside);
    awaitRequests(kCert, ++sent);
    advance(1);
    EXPECT_EQ(page->resultDic, c.resultDic);
    // No outcome calls the opener yet: a failure stays on the page, and a pass hands on to the
    // password step.
    EXPECT_TRUE(completes.empty());
    EXPECT_EQ(static_cast<bool>(passPage()), c.passed);
    EXPECT_EQ(statistics("IdRealNameSuccess"), successes + (c.passed ? 1 : 0));
    EXPECT_EQ(ZQRUserInfoCenter::share()->userModel->certification(), c.passed);
    EXPECT_EQ(ZQRUserInfoCenter::share()->userModel->bankCardRelated(), c.passed);
    EXPECT_FALSE(page->press->isRequesting());
    // Entered values stay for another try.
    if (!c.passed) {
      EXPECT_EQ(page->rowText(0), "张三");
    }
    if (c.passed) {
      // The password step hands its exits back to this page's opener.
      passPage()->check->completeBlock(0, nullptr);
      EXPECT_EQ(completes.size(), 1u);
    }
    userInfoDown = false;
    navs[0]->popToRoot(false);
    settle();
  }
}

// With a completion set, going back reports to the opener and leaves the page where it is, so the
// same page can be filled in after the first back. The result is 0 both times; the dictionary
// changes from null to the refusal's message.
TEST_F(NameCertifyTest, LeavingHandsOnTheLastResult) {
  signIn({{"userProperties", userFlags({})}});
  auto page = open(0);
  ASSERT_TRUE(ScreenDriver::back().ok);
  certReply = [] { return ok({{"result", false}, {"message", "姓名不符"}}); };
  fillAll(*page);
  page->press->sendActions(uikit::TouchUpInside);
  awaitRequests(kCert, 1);
  ASSERT_TRUE(ScreenDriver::back().ok);
  EXPECT_EQ(completes, (std::vector<std::pair<int, json>>{{0, nullptr}, {0, {{"message", "姓名不符"}}}}));
  // Without a completion the page returns to its mark.
  navs[0]->popToRoot(false);
  auto under = std::make_shared<shell::ZQRBaseViewController>();
  navs[0]->push(under, false);
  // Replaced before open(), which copies it into the page's markVc.
  mark = under;
  auto alone = open(0, false);
  ASSERT_TRUE(ScreenDriver::back().ok);
  advance(1);
  // The stack was root, under and the page, so returning to the mark stops one above the root.
  EXPECT_EQ(navs[0]->viewControllers().back(), under);
}

TEST_F(NameCertifyTest, AgreementLinksOpenTheirPages) {
  auto web = std::make_shared<RecordingWebContainer>();
  setWebContainer(web);
  signIn({{"userProperties", userFlags({})}});
  auto page = open(0);
  page->bind->openAgreement(0);
  page->bind->openAgreement(1);
  // Read from the shared constants, so the expected addresses follow the configured server.
  const std::string base = shell::ZQRConstant::share()->h5_server_base_URL();
  EXPECT_EQ(web->opened, (std::vector<std::pair<std::string, std::string>>{
                             {base + "/mquplatform/usercenter/protocolUser.html", "珂垣金融平台服务协议"},
                             {base + "/mquplatform/usercenter/protocolSales.html", "珂垣支付服务协议"}}));
  settle();
  // The root, the certification page and one page for each link: 1 + 1 + 2 = 4.
  EXPECT_EQ(navs[0]->viewControllers().size(), 4u);
}

// Kind 1 has three rows and compares the last four digits of the typed card with the card on file
// before it asks the backend.
TEST_F(NameCertifyTest, IdentityCheckBeforeAReset) {
  signIn({{"userProperties", userFlags({1, 2, 6})}});
  auto page = open(1);
  // The digits checked below come with this reply: 6222********6789 gives 6789.
  awaitRequests(kCards, 1);
  EXPECT_EQ(page->titleLabel()->text(), "忘记支付密码");
  EXPECT_EQ(page->last4No, "6789");
  EXPECT_EQ(page->inputWithIndex(2)->filed()->placeholder, "输入尾号6789的银行卡号");
  EXPECT_FALSE(page->inputWithIndex(3));
  fill(*page, 0, "张三");
  fill(*page, 1, kValidId);
  // Ends in 1234 and not 6789, so the press shows the mismatch and sends nothing.
  fill(*page, 2, "6222020200111234");
  page->press->sendActions(uikit::TouchUpInside);
  settle();
  EXPECT_TRUE(shows(ZQRNameCertifyVc::kCardMismatchText));
  EXPECT_EQ(requestsTo(kIdentity), 0u);
  // Cleared first, because typing would add to the old number.
  page->inputWithIndex(2)->setText("");
  fill(*page, 2, "6222020200116789");
  page->press->sendActions(uikit::TouchUpInside);
  awaitRequests(kIdentity, 1);
  auto params = lastTo(kIdentity)->paramMap();
  EXPECT_EQ(params["bankCardNo"], "6222020200116789");
  EXPECT_EQ(params["cardId"], kValidId);
  advance(1);
  auto pass = passPage();
  ASSERT_TRUE(pass);
  // Kind 3 is the step after an identity check, where a certification leads to kind 5. The check
  // object carries the typed name and the return mark over to the password page.
  EXPECT_EQ(pass->kind, 3);
  EXPECT_EQ(pass->check->userName, "张三");
  EXPECT_EQ(pass->check->markVc.lock(), mark);
}

TEST_F(NameCertifyTest, WithoutACardAnyLongNumberIsRefused) {
  // Replaced before open(), because the page loads the card list as it comes up.
  cardsReply = [] { return ok({{"result", json::array()}}); };
  signIn({{"userProperties", userFlags({1, 2, 6})}});
  auto page = open(1);
  awaitRequests(kCards, 1);
  EXPECT_EQ(page->inputWithIndex(2)->filed()->placeholder, "暂不支持信用卡，请输入银行卡号");
  fill(*page, 0, "张三");
  fill(*page, 1, kValidId);
  // With no card on file there are no last four digits to match, so the press ends in the mismatch
  // text.
  fill(*page, 2, "62220");
  page->press->sendActions(uikit::TouchUpInside);
  settle();
  EXPECT_TRUE(shows(ZQRNameCertifyVc::kCardMismatchText));
  // The back button asks first.
  ASSERT_TRUE(ScreenDriver::back().ok);
  settle();
  EXPECT_TRUE(shows("确定放弃重置支付密码?"));
  ASSERT_TRUE(ScreenDriver::tap("取消").ok);
  advance(1);
  // Cancelling the question leaves the user on the same page.
  EXPECT_EQ(navs[0]->viewControllers().back(), page);
}

// With the keyboard up the rows stay in view and the page scrolls far enough
// to bring "下一步" above the keyboard.
TEST_F(NameCertifyTest, WithTheKeyboardUpTheRowsStayInViewAndTheButtonScrollsAboveIt) {
  signIn({{"userProperties", userFlags({})}});
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind);
    auto page = open(kind);
    const auto name = ScreenDriver::tapView(page->inputWithIndex(0)->filed());
    ASSERT_TRUE(name.ok) << name.error;
    settle();
    ASSERT_TRUE(uikit::Keyboard::shared().isVisible());
    // With the keyboard up, this tap works only if the second row is still within reach.
    const auto id = ScreenDriver::tapView(page->inputWithIndex(1)->filed());
    EXPECT_TRUE(id.ok) << id.error << "\n" << ScreenDriver::dump();
    settle();
    // One drag of 330 - 30 = 300 points upward has to be enough to bring the button clear.
    ASSERT_TRUE(uikit::TouchInjector::drag(page->view(), {160, 330}, {160, 30}));
    advance(0.5);
    settle();
    // A null target converts to window coordinates, to be compared with the keyboard's frame. The
    // button's lower edge may touch the keyboard's top but not lie below it.
    const auto button = page->press->convertRectTo(page->press->bounds(), nullptr);
    EXPECT_LE(button.maxY(), uikit::Keyboard::shared().frame().y()) << ScreenDriver::dump();
    EXPECT_FALSE(ScreenDriver::findByText("下一步").empty());
    navs[0]->popToRoot(false);
    settle();
  }
}

}  // namespace
}  // namespace qf::session::test

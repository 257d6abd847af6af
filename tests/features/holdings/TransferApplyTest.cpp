/*
 * Follows a transfer bid from the loaded asset through fee preview, range check and SMS code to
 * the submission and its outcome. Replies are routed before the page is shown or a button is
 * tapped, because those steps send the requests. Most tests then call open(), bid() and
 * applyAndAskForTheCode() in that order, each needing the state the one before it left. Bids are
 * typed in yuan, while the model, the fee calculation and the request paths use fen, so 1001 typed
 * is 100100 inside. The recorded request counts show whether a step reached the backend.
 */
#include <gtest/gtest.h>

#include "features/holdings/ZQRTransferApplyFailVC.h"
#include "features/holdings/ZQRTransferApplyKeyboardView.h"
#include "features/holdings/ZQRTransferApplyShortMsSendBox.h"
#include "features/holdings/ZQRTransferApplySuccessVC.h"
#include "features/holdings/ZQRTransferApplyVC.h"
#include "features/holdings/net/ZQRAssetForTransferModel.h"
#include "features/holdings/net/ZQRFeeInfo.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/settings/AppSettings.h"
#include "platform/runtime/Device.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchInjector.h"
#include "shell/startup/ZQRMainViewController.h"
#include "tests/features/wealth/pages/WealthPageFixture.h"
#include "tests/support/net/PumpUntil.h"
#include "ui/ZQRSImplifyTextLink.h"
#include "web/ZQRWebViewController.h"
#include "web/ZQRWebViewUtils.h"

namespace qf::holdings::test {
namespace {

using nlohmann::json;
using uikit::Rect;
using uikit::driver::ScreenDriver;

constexpr const char* kAsset = "/transfer/asset/";
constexpr const char* kCheck = "/transfer/check/";
constexpr const char* kApply = "/transfer/apply/";

// The default reply, with money in fen: a range of 1,000 to 2,000 yuan and a proportional fee of
// 0.5 %. Tests copy it and change single fields, so a new value here moves the numbers expected
// throughout.
json asset() {
  return {{"orderCode", "O1"},
          {"yield", "8.5"},
          {"leftDays", 30},
          {"orderFeeAmount", 100000},
          {"proceeds", 5000},
          {"minMoney", 100000},
          {"maxMoney", 200000},
          {"feeInfo", {{"feeType", 1}, {"initRate", "0.5"}}},
          {"contracts", {{{"contractName", "A"}, {"contractUrl", "https://c.example/a"}},
                         {{"contractName", "B"}, {"contractUrl", "https://c.example/b"}}}}};
}

// A mapping failure is recorded without stopping, so the caller still gets an info object and its
// own checks run too.
ZQRFeeInfo rule(const json& fields) {
  ZQRFeeInfo info;
  EXPECT_TRUE(info.initWithDictionary(fields));
  return info;
}

// A logged-in user ("tk123") with the asset query pointed at the loopback
// backend. The page is used as a person uses it: the bid typed on its own
// keypad, the buttons tapped.
class TransferApplyTest : public wealth::test::WealthPageFixture {
 protected:
  void SetUp() override {
    WealthPageFixture::SetUp();
    session::setWebContainer(std::make_shared<web::ZQRWebViewUtils>());
    auto settings = platform::AppSettings::shared();
    // The setting has no leading slash, whereas kAsset, the route the backend answers, has one.
    // The two must otherwise stay equal or the asset query misses its reply.
    settings.transferAssetPath = "transfer/asset/";
    platform::AppSettings::setShared(settings);
    logIn("u1", "tk123");
    reply(kAsset, asset());
    reply(kCheck, {{"result", true}});
    reply(kApply, {{"result", 1}});
    // The handler stores the posted JSON as text, so the number 3 is noted as "3". It captures
    // this fixture, which is why the token is kept and dropped in TearDown.
    tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        shell::ZQRMainViewController::kSelectIndexNotification, nullptr,
        [this](const platform::Notification& n) { notes.push_back(std::any_cast<json>(n.object).dump()); }));
  }
  // The code box and the result window are reached through the page, so they are closed before the
  // page is released. The observer tokens go before the base class tears down.
  void TearDown() override {
    if (page) {
      if (auto box = page->msSendBox()) {
        box->hiden();
        advance(1);
      }
      if (auto done = std::dynamic_pointer_cast<buy::ZQRPayResultBaseViewController>(page->resultPage()))
        done->dissMissShowView();
    }
    page.reset();
    tokens.clear();
    session::setWebContainer(nullptr);
    WealthPageFixture::TearDown();
    platform::Device::resetCurrent();
  }

  // A phone of that screen: the window takes its size.
  void useScreen(platform::Device::ScreenSize size) {
    // Selecting the screen changes what Screen::bounds() returns, and the window's frame is then
    // set from it by hand. TearDown puts the device back.
    platform::Device::current().selectScreen(size);
    window->setFrame(uikit::Screen::bounds());
    settle();
  }
  // Each call builds a new page, so a test can route another asset and call this again. It returns
  // once the asset has been stored in the page, which means it can't be used where the query is
  // meant to fail.
  void open() {
    page = std::make_shared<ZQRTransferApplyVC>();
    page->orderCode = "O1";
    page->projectName = "稳盈90天";
    show(page);
    ASSERT_TRUE(qf::testing::pumpUntil([&] {
      settle();
      return page->transferData() != nullptr;
    }));
    settle();
  }
  void drain() {
    // The condition never holds, so this pumps for the full 0.3 seconds. That gives a reply time
    // to be handled, and gives an unwanted request time to show up before a test claims there was
    // none.
    qf::testing::pumpUntil([] { return false; }, 0.3);
    settle();
  }
  std::string text(int64_t tag) const {
    auto label = page->labelWithTag(tag);
    if (!label) return "<none>";
    return label->attributedText() ? label->attributedText()->string() : label->text();
  }
  static Rect onScreen(const uikit::View& view) { return view.convertRectTo(view.bounds(), nullptr); }
  // Looks at what is on screen, not at whether the view exists: the page holds its keyboardView
  // while the keypad is down as well.
  bool keypadShowing() const { return !ScreenDriver::findByClassName("ZQRTransferApplyKeyboardView").empty(); }
  void tapKey(int64_t tag) {
    std::shared_ptr<uikit::Button> key;
    for (const auto& k : page->keyboardView->keys())
      if (k->tag == tag) key = k;
    const auto tapped = ScreenDriver::tapView(key);
    ASSERT_TRUE(tapped) << "key " << tag << ": " << tapped.error;
  }
  // Opens the keypad with a tap on the field, erases what is there and taps
  // the digits.
  void bid(const std::string& yuan) {
    if (!keypadShowing()) {
      const auto tapped = ScreenDriver::tapView(page->userAmountInputTxt);
      ASSERT_TRUE(tapped) << tapped.error;
      advance(0.5);
    }
    // One delete per round until the field is empty. The fatal check matters here: without it a
    // delete key that can't be tapped would leave the text unchanged and the loop would not end.
    // With an empty argument the method stops after this, leaving an empty bid and the keypad up.
    while (!page->userAmountInputTxt->text().empty()) {
      ASSERT_NO_FATAL_FAILURE(tapKey(ZQRTransferApplyKeyboardView::kDeleteTag));
    }
    // A digit key's tag is the digit itself: '7' - '0' gives 7.
    for (char digit : yuan) ASSERT_NO_FATAL_FAILURE(tapKey(digit - '0'));
  }
  void apply() {
    const auto tapped = ScreenDriver::tap("申请转让");
    ASSERT_TRUE(tapped) << tapped.error;
  }
  // Applies and waits for the code request.
  void applyAndAskForTheCode() {
    // Counted before the tap, so a request sent during the tap itself is still seen as new.
    const size_t before = requestsTo(kCheck).size();
    ASSERT_NO_FATAL_FAILURE(apply());
    ASSERT_TRUE(qf::testing::pumpUntil([&] { return requestsTo(kCheck).size() > before; }));
    // The request has arrived but its reply may not have been handled. Draining lets the page
    // react and the extra second lets the box finish appearing. Whether a box opened is left to
    // the caller, since some replies must not open one.
    drain();
    advance(1);
  }
  void closeTheCodeBox() {
    auto box = page->msSendBox();
    // Also serves as a check: callers that just close the box still prove that it had opened.
    ASSERT_TRUE(box && box->showing());
    const auto tapped = ScreenDriver::tapView(box->closeButton);
    ASSERT_TRUE(tapped) << tapped.error;
    advance(1);
  }
  // Taps the contract link whose text is `name` where a finger would: on its
  // first run of text.
  void tapContract(const std::string& name) {
    const auto& label = page->contractLab;
    ASSERT_FALSE(ScreenDriver::findByClassName("ZQRSImplifyTextLink").empty()) << "the contract line is on screen";
    for (const auto& link : label->links()) {
      if (link.string != name) continue;
      // A link may span several rectangles when its text wraps, and the centre of the first lies
      // on the link's own text.
      ASSERT_TRUE(uikit::TouchInjector::tap(label, link.rects.front().center()));
      return;
    }
    FAIL() << "no link " << name;
  }

  std::shared_ptr<ZQRTransferApplyVC> page;
  std::vector<std::shared_ptr<platform::ObserverToken>> tokens;
  std::vector<std::string> notes;
};

TEST_F(TransferApplyTest, TheAssetFillsThePage) {
  open();
  EXPECT_EQ(text(101), "8.5%");
  EXPECT_EQ(text(102), "30");
  EXPECT_EQ(text(103), "1,000");
  EXPECT_EQ(text(104), "50");
  // The sum of the two labels above: 100000 fen of principal plus 5000 fen of proceeds is 105000
  // fen, shown as 1,050 yuan.
  EXPECT_EQ(text(105), "本金+已获利息  1,050元");
  auto two = page->labelWithTag(105)->attributedText();
  ASSERT_TRUE(two);
  // The first and last characters stand for the two parts of the text: the caption is set at 10
  // points and the amount at 14.
  EXPECT_EQ(two->attributesAt(0).font, uikit::Font::system(10));
  EXPECT_EQ(two->attributesAt(two->length() - 1).font, uikit::Font::system(14));
  EXPECT_EQ(text(106), "1,000~2,000元");
  EXPECT_EQ(page->userAmountInputTxt->placeholder, "出价参考范围：1,000~2,000元");
  EXPECT_EQ(text(107), "转让金额×0.5%");
  EXPECT_EQ(text(108), "您的实际收入  --元");
  EXPECT_EQ(text(109), "实付--元");
  // The keypad's limit is in fen, the asset's maxMoney unchanged, although its keys type yuan.
  EXPECT_EQ(page->keyboardView->maxInput, 200000);
  EXPECT_EQ(page->contractLab->attributedString.string(), "同意《A》《B》");
  EXPECT_EQ(page->contractLab->attributedString.attributesAt(0).color, uikit::Color::rgb(134, 134, 134));
  EXPECT_EQ(page->contractLab->width, uikit::Screen::width() - 61);
  EXPECT_FALSE(page->checkContractBtn->hidden);
  EXPECT_EQ(requestsTo(kAsset).size(), 1u);
  // The path ends with the user's token and then the order code.
  EXPECT_TRUE(requestsTo(kAsset)[0].path.ends_with("/tk123/O1")) << requestsTo(kAsset)[0].path;
}

TEST_F(TransferApplyTest, FeesAreExactAndCutTowardZero) {
  // Bids and fees are in fen. 100100 at 0.5 % is 500.5 and is cut to 500. Type 3 takes the smaller
  // of rate and fixed fee: 1 % of 50000 is 500, while 1 % of 200000 is 2000 and is capped at 1000.
  // Type 2 ignores the bid. A missing type and type 4 count as proportional. A discount rate
  // replaces the initial one unless it is empty, and an unreadable rate gives 0.
  struct Case {
    const char* name;
    json fields;
    int64_t bid;
    int64_t fee;
  } cases[] = {
      {"proportional 0.5 %", {{"feeType", 1}, {"initRate", "0.5"}}, 100100, 500},
      {"0.57 % (binary floating point gives 569)", {{"feeType", 1}, {"initRate", "0.57"}}, 100000, 570},
      {"capped below", {{"feeType", 3}, {"initRate", "1"}, {"fixedFee", 1000}}, 50000, 500},
      {"capped above", {{"feeType", 3}, {"initRate", "1"}, {"fixedFee", 1000}}, 200000, 1000},
      {"fixed", {{"feeType", 2}, {"fixedFee", 1000}}, 10000, 1000},
      {"fixed without a fee", {{"feeType", 2}}, 10000, 0},
      {"type missing", {{"initRate", "1"}}, 10000, 100},
      {"type 4", {{"feeType", 4}, {"initRate", "1"}}, 10000, 100},
      {"empty discount", {{"initRate", "2"}, {"discountRate", ""}}, 10000, 200},
      {"discount wins", {{"initRate", "2"}, {"discountRate", "1"}}, 10000, 100},
      {"rate not a number", {{"initRate", "abc"}}, 10000, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ZQRTransferApplyVC::feeFor(rule(c.fields), c.bid), c.fee) << c.name;

  // The fixed fee is written in yuan with two decimals, 1000 fen as 10.00, but a missing one is
  // written as a bare 0.
  EXPECT_EQ(ZQRTransferApplyVC::feeRuleText(rule({{"feeType", 2}, {"fixedFee", 1000}})), "固定金额 10.00");
  EXPECT_EQ(ZQRTransferApplyVC::feeRuleText(rule({{"feeType", 2}})), "固定金额 0");
  // The rule for type 3 is worded by comparing the proportional fee with the cap: above 10.00 the
  // fixed amount applies, otherwise the rate.
  EXPECT_EQ(ZQRTransferApplyVC::feeRuleText(rule({{"feeType", 3}, {"initRate", "1"}, {"fixedFee", 1000}})),
            "手续费>10.00:固定金额 10.00;手续费<=10.00:转让金额×1%");
}

TEST_F(TransferApplyTest, TheBidShowsItsFeeAndIncome) {
  open();
  bid("1001");
  EXPECT_EQ(page->userAmountInputTxt->text(), "1001");
  EXPECT_EQ(page->userInputAmount(), 100100);
  EXPECT_EQ(text(109), "实付5.00元");
  // 1001 yuan is 100100 fen; the 0.5 % fee is cut to 500 fen, and 100100 - 500 leaves 996.00 yuan.
  EXPECT_EQ(text(108), "您的实际收入  996.00元");
  bid("");
  EXPECT_EQ(text(108), "您的实际收入  --元");
  EXPECT_EQ(text(109), "实付--元");
  // No key types a point; a text that holds one counts its whole part.
  page->userAmountInputTxt->setText("12.5");
  // The part after the point is dropped before the change to fen: 12.5 becomes 12 yuan, then 1200
  // fen, not 1250.
  EXPECT_EQ(page->userInputAmount(), 1200);

  json fixed = asset();
  fixed["feeInfo"] = {{"feeType", 2}, {"fixedFee", 1000}};
  reply(kAsset, fixed);
  open();
  bid("100");
  EXPECT_EQ(text(109), "实付10.00元");
  EXPECT_EQ(text(108), "您的实际收入  90.00元");
  // The fixed fee of 10.00 exceeds the 5 yuan bid, so the preview goes negative and is not held at
  // 0.
  bid("5");
  EXPECT_EQ(text(108), "您的实际收入  -5.00元") << "the server's range decides the bid";

  json free = asset();
  free["feeInfo"] = {{"feeType", 1}, {"initRate", "0.5"}, {"freeFlag", 1}};
  reply(kAsset, free);
  open();
  // With freeFlag set the waiver is shown before anything is typed. It stays the same after a bid,
  // and the income is then the whole bid although a rate is present.
  EXPECT_EQ(text(109), "活动减免手续费，实付0元");
  EXPECT_EQ(page->labelWithTag(109)->textColor, uikit::Color::white());
  bid("1001");
  EXPECT_EQ(text(109), "活动减免手续费，实付0元");
  EXPECT_EQ(text(108), "您的实际收入  1,001.00元");
}

TEST_F(TransferApplyTest, TheKeypadRisesUnderTheBidAndTheButtonOnEachScreen) {
  for (auto size : {platform::Device::ScreenSize::Small320x568, platform::Device::ScreenSize::Medium375x667}) {
    useScreen(size);
    const double h = uikit::Screen::height();
    SCOPED_TRACE(h);
    open();
    ASSERT_EQ(window->frame().height(), h);
    EXPECT_FALSE(keypadShowing()) << "down, no key is on screen";
    // The keypad is parked below the screen, its top edge at or past the bottom, and not removed
    // from the page.
    EXPECT_GE(onScreen(*page->keyboardView).y(), h);

    const auto tapped = ScreenDriver::tapView(page->userAmountInputTxt);
    ASSERT_TRUE(tapped) << tapped.error;
    advance(0.5);
    EXPECT_FALSE(page->userAmountInputTxt->isFirstResponder()) << "never the system keyboard";
    ASSERT_TRUE(keypadShowing());
    const Rect pad = onScreen(*page->keyboardView);
    EXPECT_EQ(pad.y(), h - ZQRTransferApplyKeyboardView::kHeight) << "the whole keypad at the bottom";
    const double barBottom = onScreen(*nav->navigationBar()).maxY();
    // The bid field and the apply button must both fit between the navigation bar and the raised
    // keypad. The smaller screen leaves the least room for that.
    for (const auto& shown : {std::static_pointer_cast<uikit::View>(page->userAmountInputTxt),
                              std::static_pointer_cast<uikit::View>(page->applyBtn)}) {
      const Rect r = onScreen(*shown);
      EXPECT_GE(r.y(), barBottom) << shown->className() << " below the bar";
      EXPECT_LE(r.maxY(), pad.y()) << shown->className() << " above the keys";
    }
    bid("1500");
    EXPECT_TRUE(shows("1500")) << "the bid is read where it is typed";

    ASSERT_TRUE(ScreenDriver::tapView(page->userAmountInputTxt));
    advance(0.5);
    EXPECT_FALSE(keypadShowing()) << "a second tap puts it down";
    EXPECT_GE(onScreen(*page->keyboardView).y(), h);

    // Applying puts a showing keypad down first.
    ASSERT_TRUE(ScreenDriver::tapView(page->userAmountInputTxt));
    advance(0.5);
    ASSERT_TRUE(keypadShowing());
    applyAndAskForTheCode();
    EXPECT_FALSE(keypadShowing());
    // The box is closed and the page popped so that the next screen size starts from the root with
    // nothing left over.
    closeTheCodeBox();
    nav->popToRoot(false);
    settle();
  }
}

TEST_F(TransferApplyTest, ABidOutsideTheRangeOrWithoutAnAssetIsRefused) {
  open();
  // 999 yuan is 99900 fen, just under the minimum of 100000, and 2001 yuan is 200100, just over
  // the maximum of 200000.
  for (const char* refused : {"999", "2001"}) {
    bid(refused);
    apply();
    drain();
    EXPECT_TRUE(shows(ZQRTransferApplyVC::kOutOfRange)) << refused;
    // A refusal also erases the typed bid, so the amount reads as 0 again.
    EXPECT_EQ(page->userAmountInputTxt->text(), "") << refused;
    EXPECT_EQ(page->userInputAmount(), 0) << refused;
    // Gives the message time to go away. Otherwise the next round could find the old one and pass
    // without a new refusal.
    advance(3);
  }
  EXPECT_TRUE(requestsTo(kCheck).empty());
  // Both ends of the range belong to it: 100000 and 200000 fen are accepted.
  for (const char* accepted : {"1000", "2000"}) {
    bid(accepted);
    applyAndAskForTheCode();
    closeTheCodeBox();
  }
  EXPECT_EQ(requestsTo(kCheck).size(), 2u);

  // Before the asset has come the page is covered: nothing to apply with.
  fail(kAsset, "系统繁忙");
  // Shown by hand because open() asserts that the asset arrives, and here it must not.
  page = std::make_shared<ZQRTransferApplyVC>();
  page->orderCode = "O1";
  show(page);
  drain();
  EXPECT_FALSE(page->transferData());
  // The tap is expected to fail, since the covered button can't be reached. The request count
  // below stays at the two accepted bids.
  EXPECT_FALSE(ScreenDriver::tap("申请转让"));
  drain();
  EXPECT_EQ(requestsTo(kCheck).size(), 2u);
}

TEST_F(TransferApplyTest, ABidOfNothingIsRefusedEvenWhereTheRangeStartsAtZero) {
  json fromZero = asset();
  // With a minimum of 0 an empty bid, which counts as 0, would pass a plain range comparison. This
  // shows that a bid of nothing is refused on its own account.
  fromZero["minMoney"] = 0;
  reply(kAsset, fromZero);
  open();
  struct Case {
    const char* name;
    const char* typed;  // then erased
  } cases[] = {{"nothing typed", ""}, {"typed and erased", "5"}};
  for (const auto& c : cases) {
    bid(c.typed);
    bid("");
    apply();
    drain();
    EXPECT_TRUE(shows(ZQRTransferApplyVC::kOutOfRange)) << c.name;
    EXPECT_TRUE(requestsTo(kCheck).empty()) << c.name;
    advance(3);
  }
  bid("5");
  applyAndAskForTheCode();
  EXPECT_TRUE(page->msSendBox() && page->msSendBox()->showing()) << "any bid above 0 is in this range";
}

TEST_F(TransferApplyTest, TheCodeBoxOpensOnlyWhenACodeWasSent) {
  open();
  bid("1500");
  applyAndAskForTheCode();
  auto box = page->msSendBox();
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->showing());
  EXPECT_EQ(box->phoneNumber(), session::ZQRUserInfoCenter::share()->userModel->phoneNumber());
  closeTheCodeBox();

  // The request succeeds but its result is false: the server's message is shown and no box opens.
  // Further down the request itself fails, with the same effect on the box.
  reply(kCheck, {{"result", false}, {"message", "今日次数已用完"}});
  applyAndAskForTheCode();
  // The page may hold no box, or still hold the one closed earlier, so both count as not showing.
  EXPECT_FALSE(page->msSendBox() && page->msSendBox()->showing());
  EXPECT_TRUE(shows("今日次数已用完"));
  advance(3);

  fail(kCheck, "短信服务繁忙");
  applyAndAskForTheCode();
  EXPECT_FALSE(page->msSendBox() && page->msSendBox()->showing()) << "no code went out";
}

// The countdown sits at the code field's right end, inside it on screen;
// once it offers a resend, a tap there asks the server for a new code and
// counts again, and a refused resend says why and keeps the box.
TEST_F(TransferApplyTest, TheCodeFieldsResendAsksForANewCode) {
  open();
  bid("1500");
  applyAndAskForTheCode();
  auto box = page->msSendBox();
  ASSERT_TRUE(box && box->showing());
  // The lines after the field's, one level deeper: its inset, then the
  // countdown at its right end.
  const std::string dump = ScreenDriver::dump();
  const auto field = dump.find("placeholder=\"输入短信验证码\"");
  ASSERT_NE(field, std::string::npos) << dump;
  const auto lineStart = dump.rfind('\n', field) + 1;
  // The indentation of a direct child: the field's own leading spaces plus two. A field indented
  // by 6 gives 8 spaces here.
  const std::string inside(dump.find('<', lineStart) - lineStart + 2, ' ');
  std::vector<std::string> children;
  // Walks the lines after the field for as long as they are indented at least that far, so it
  // stops at the first view outside the field. A line is kept if its '<' follows the indent at
  // once; deeper descendants have more spaces there and are skipped.
  for (auto at = dump.find('\n', field) + 1; dump.compare(at, inside.size(), inside) == 0; at = dump.find('\n', at) + 1) {
    if (dump[at + inside.size()] == '<') children.push_back(dump.substr(at + inside.size(), dump.find('\n', at) - at - inside.size()));
  }
  EXPECT_EQ(children, (std::vector<std::string>{"<View> (0,0,10,33)", "<ZQRTransferShortMsSendView> (174,0,60,33)"}))
      << dump;

  // The countdown runs from 60 seconds, and the resend text can be tapped once it has run out.
  advance(60);
  const size_t before = requestsTo(kCheck).size();
  const auto resent = ScreenDriver::tap("重新发送");
  ASSERT_TRUE(resent) << resent.error;
  // Exactly one more request: a tap that sent two codes could fail this check.
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return requestsTo(kCheck).size() == before + 1; }));
  drain();
  // A new countdown has begun from the top while the same box stays open.
  EXPECT_TRUE(shows("60秒"));
  EXPECT_TRUE(box->showing());

  reply(kCheck, {{"result", false}, {"message", "今日次数已用完"}});
  advance(60);
  ASSERT_TRUE(ScreenDriver::tap("重新发送"));
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return requestsTo(kCheck).size() == before + 2; }));
  drain();
  EXPECT_TRUE(shows("今日次数已用完"));
  EXPECT_TRUE(box->showing());
}

TEST_F(TransferApplyTest, SubmittingSendsTheBidInFenAndShowsTheOutcome) {
  // 600 yuan is inside this asset's range.
  json wide = asset();
  wide["minMoney"] = 100;
  reply(kAsset, wide);
  // The failed case sets fails, which takes the place of the reply, so its accepted value just
  // selects the branch checked below.
  struct Case {
    const char* name;
    bool accepted;
    bool fails;
  } cases[] = {{"accepted", true, false}, {"refused", false, false}, {"failed", false, true}};
  for (const auto& c : cases) {
    if (c.fails) {
      fail(kApply, "验证码错误");
    } else {
      reply(kApply, {{"result", c.accepted ? 1 : 0}});
    }
    open();
    bid("600");
    applyAndAskForTheCode();
    auto box = page->msSendBox();
    ASSERT_TRUE(box && box->showing()) << c.name;
    const size_t sent = requestsTo(kApply).size();
    ASSERT_TRUE(ScreenDriver::type("8888")) << c.name;
    ASSERT_TRUE(ScreenDriver::tap("确定")) << c.name;
    ASSERT_TRUE(qf::testing::pumpUntil([&] { return requestsTo(kApply).size() > sent; })) << c.name;
    drain();
    advance(1);
    // 600 yuan travels as 60000 fen, after the token and order code and before the typed code
    // 8888.
    EXPECT_TRUE(requestsTo(kApply).back().path.ends_with("/tk123/O1/60000/8888/3")) << requestsTo(kApply).back().path;
    EXPECT_FALSE(box->showing()) << c.name << ": the box closes in every case";
    if (c.accepted) {
      // An accepted transfer is held by the page as its result page, whereas a refused or failed
      // one is pushed on the navigation stack and found at its top.
      auto done = std::dynamic_pointer_cast<ZQRTransferApplySuccessVC>(page->resultPage());
      ASSERT_TRUE(done) << c.name;
      EXPECT_TRUE(shows("稳盈90天"));
      EXPECT_TRUE(shows("转让金额：600元"));
      ASSERT_EQ(done->souceArray().size(), 3u);
      const std::string submitted = done->souceArray()[0]["subtitle"];
      // Just the fixed tail of the subtitle is compared; the text before it is left open.
      EXPECT_TRUE(submitted.ends_with("\n(转让申请提交48小时内若无人购买则转让申请被退回)")) << submitted;
      EXPECT_EQ(done->souceArray()[1]["title"], "用户购买成功");
      EXPECT_EQ(done->souceArray()[2]["subtitle"], "资金将在转让成功后1-3个工作日内到账");
      EXPECT_EQ(done->step(), 1);
      const auto tapped = ScreenDriver::tap("查看我的资产");
      ASSERT_TRUE(tapped) << tapped.error;
      settle();
      // Leaving the result page posts one tab selection with index 3. The whole list is compared,
      // so a second notification would fail too.
      EXPECT_EQ(notes, std::vector<std::string>{"3"});
      EXPECT_FALSE(shows("查看我的资产")) << "the result window is gone";
    } else {
      auto failed = std::dynamic_pointer_cast<ZQRTransferApplyFailVC>(nav->topViewController());
      ASSERT_TRUE(failed) << c.name;
      EXPECT_TRUE(failed->hidesBottomBarWhenPushed);
      advance(1);
      // A failed request shows the server's own message. A refusal with result 0 carries none
      // here, so the page falls back to its default subtitle.
      EXPECT_TRUE(shows(c.fails ? "验证码错误" : ZQRTransferApplyFailVC::kDefaultSubtitle)) << c.name;
    }
    // Returns to the root so that the next case opens its page on a clean stack.
    nav->popToRoot(false);
    settle();
  }
}

TEST_F(TransferApplyTest, ContractsWithoutAListOrWithAnEmptyOne) {
  json none = asset();
  none.erase("contracts");
  reply(kAsset, none);
  open();
  // A missing list hides the tick, but an empty one keeps it, with the consent text naming no
  // contract.
  EXPECT_TRUE(page->checkContractBtn->hidden);

  json empty = asset();
  empty["contracts"] = json::array();
  reply(kAsset, empty);
  open();
  EXPECT_FALSE(page->checkContractBtn->hidden);
  EXPECT_EQ(page->contractLab->attributedString.string(), "同意");

  // The tick is never read: unticked, applying goes on.
  reply(kAsset, asset());
  open();
  ASSERT_TRUE(ScreenDriver::tapView(page->checkContractBtn));
  EXPECT_FALSE(page->checkContractBtn->selected());
  bid("1500");
  applyAndAskForTheCode();
  EXPECT_TRUE(page->msSendBox() && page->msSendBox()->showing());
}

TEST_F(TransferApplyTest, AContractLinkOpensThatContract) {
  open();
  tapContract("《B》");
  settle();
  advance(1);
  auto web = std::dynamic_pointer_cast<web::ZQRWebViewController>(nav->topViewController());
  ASSERT_TRUE(web) << nav->topViewController()->className();
  // The link text carries the title marks 《》, while the web page gets the bare contract name.
  EXPECT_EQ(web->webTitle(), "B");
}

TEST_F(TransferApplyTest, AFailedAssetShowsTheErrorViewAndATapAsksAgain) {
  fail(kAsset, "系统繁忙");
  page = std::make_shared<ZQRTransferApplyVC>();
  page->orderCode = "O1";
  show(page);
  drain();
  EXPECT_EQ(page->labelWithTag(109)->text(), "实付--元") << "the labels stay as laid out";
  auto error = ScreenDriver::findByTag(network::ZQRNetworkStatePresenter::kErrorViewTag);
  ASSERT_FALSE(error.empty());
  // The good reply is routed before the tap, because the tap on the error view sends the query at
  // once.
  reply(kAsset, asset());
  const auto tapped = ScreenDriver::tapView(error.front());
  ASSERT_TRUE(tapped) << tapped.error;
  ASSERT_TRUE(qf::testing::pumpUntil([&] {
    settle();
    return page->transferData() != nullptr;
  }));
  // The failed query and the one from the tap: the page did not ask again by itself.
  EXPECT_EQ(requestsTo(kAsset).size(), 2u);
}

}  // namespace
}  // namespace qf::holdings::test

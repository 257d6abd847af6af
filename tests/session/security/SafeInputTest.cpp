/*
 * Checks the six-digit password row in its two modes: with the app's own keyboard, and with a
 * secure field that needs a factor from the server. The base fixture logs the row's callbacks with
 * the number of visible dots at that moment, so one list shows both the order of reports and
 * whether a dot changed before or after them. That order differs between the modes, and the tests
 * hold both as a contract. The derived fixture turns secure mode on before a row is made, because
 * the row is built with either a keyboard or a field.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "session/SafeInput.h"
#include "session/SafeKeyBoard.h"
#include "session/ZQRUserSafeNet.h"
#include "tests/session/security/SecureFieldDouble.h"
#include "tests/session/security/SecurityFixture.h"
#include "ui/ZQRLoadingView.h"

namespace qf::session::test {
namespace {

using qf::testing::Reply;

class SafeInputTest : public SecurityFixture {
 protected:
  // Builds a row of six at y = 100 whose callbacks all write to the log, and adds it to the page
  // so it can be tapped. Pass true for loadFactor to have the row fetch the factor itself.
  std::shared_ptr<SafeInput> make(bool loadFactor = false) {
    auto input = SafeInput::initWithCount(6, 100, loadFactor);
    input->insertChangeBlock = [this](SafeInput& i) { log.push_back(state("change", i)); };
    input->borderBlock = [this](SafeInput& i) { log.push_back(state("border", i)); };
    input->tapBlock = [this](SafeInput&) { log.push_back("tap"); };
    page->view()->addSubview(input);
    return input;
  }
  // Counts the dots that are not hidden, by their consecutive tags from kDotTagBase. The count is
  // fixed at six, matching the rows that make() builds.
  static int dots(SafeInput& input) {
    int shown = 0;
    for (int64_t i = 0; i < 6; ++i) shown += input.viewWithTag(SafeInput::kDotTagBase + i)->hidden ? 0 : 1;
    return shown;
  }
  // Takes its snapshot inside the callback. "change 5 max" means that five dots were visible and
  // the row already counted as full when the report came.
  static std::string state(const char* what, SafeInput& i) {
    return std::string(what) + " " + std::to_string(dots(i)) + (i.max() ? " max" : "");
  }
  // Taps the real keys one by one. The helper returns void because a failing ASSERT leaves the
  // function with a plain return, which also means that it does not stop the calling test.
  void typeDigits(SafeInput& input, const std::string& digits) {
    auto& keyboard = *input.keyBoard();
    for (char d : digits) {
      bool tapped = false;
      // Keys are found by their title, not by assuming that a tag equals its digit, so the helper
      // works whatever the layout. Tag 10 is left out of the search.
      for (int64_t tag : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11}) {
        auto key = std::dynamic_pointer_cast<uikit::Button>(keyboard.viewWithTag(tag));
        if (key->currentTitle() == std::string(1, d)) {
          ASSERT_TRUE(ScreenDriver::tapView(key)) << d;
          tapped = true;
          break;
        }
      }
      ASSERT_TRUE(tapped) << d;
    }
  }
  void tapDelete(SafeInput& input) {
    ASSERT_TRUE(ScreenDriver::tapView(input.keyBoard()->viewWithTag(SafeKeyBoard::kDeleteTag)));
  }
  std::vector<std::string> log;
};

TEST_F(SafeInputTest, SixDigitsFillTheRowThenTheKeyboardCloses) {
  auto input = make();
  ASSERT_NE(input->keyBoard(), nullptr);
  EXPECT_EQ(input->mfield(), nullptr);
  // The row keeps a margin of 16 on both sides, hence the screen width less 32.
  EXPECT_EQ(input->frame(), (uikit::Rect{16, 100, uikit::Screen::width() - 32, 45}));
  ASSERT_TRUE(ScreenDriver::tapView(input));
  advance(1);
  EXPECT_TRUE(input->keyBoard()->isShowing());
  EXPECT_EQ(log, (std::vector<std::string>{"tap"}));
  log.clear();
  typeDigits(*input, "123456");
  // The dot of a digit shows after its change report in this mode.
  EXPECT_EQ(log, (std::vector<std::string>{"change 0", "change 1", "change 2", "change 3", "change 4",
                                           "change 5 max", "border 6 max"}));
  // With the own keyboard both strings are the plain digits; in secure mode they differ from each
  // other.
  EXPECT_EQ(input->outString(), "123456");
  EXPECT_EQ(input->compareString(), "123456");
  advance(1);
  EXPECT_FALSE(input->keyBoard()->isShowing());

  log.clear();
  // The sixth digit closed the keyboard, so it has to be shown again before the delete key can be
  // tapped.
  input->keyBoard()->show();
  advance(1);
  tapDelete(*input);
  // The report comes before the dot is hidden, so it still counts 6 although 5 remain afterwards.
  // The full mark is already gone by then.
  EXPECT_EQ(log, (std::vector<std::string>{"change 6"}));
  EXPECT_EQ(dots(*input), 5);
  EXPECT_FALSE(input->max());
  EXPECT_EQ(input->outString(), "12345");
}

TEST_F(SafeInputTest, ResetEmptiesTheRowAndLimitsHold) {
  auto input = make();
  input->showKeyBoard();
  advance(1);
  typeDigits(*input, "1234");
  log.clear();
  input->reset();
  // A reset gives a single report for the whole row, not one per digit, and it comes while the
  // four dots are still visible.
  EXPECT_EQ(log, (std::vector<std::string>{"change 4"}));
  EXPECT_EQ(dots(*input), 0);
  EXPECT_FALSE(input->max());
  EXPECT_EQ(input->outString(), "");
  EXPECT_EQ(input->index(), 0u);

  // Deletes on an empty row and operations past the ends change nothing.
  log.clear();
  tapDelete(*input);
  // At index 0 there is nothing to step back over, so the index must stay at 0 and no report may
  // be sent.
  input->clearIndex();
  EXPECT_EQ(input->index(), 0u);
  EXPECT_TRUE(log.empty());
  typeDigits(*input, "123456");
  EXPECT_EQ(input->outString(), "123456");
  EXPECT_EQ(dots(*input), 6);
  // The row is full at index 6, so a further step forward must not move past the count.
  input->inPutIndex();
  EXPECT_EQ(input->index(), 6u);
}

TEST_F(SafeInputTest, TapCloseOnlyReportsTheTap) {
  auto input = make();
  input->tapClose = true;
  ASSERT_TRUE(ScreenDriver::tapView(input));
  advance(1);
  EXPECT_EQ(log, (std::vector<std::string>{"tap"}));
  // With tapClose set the tap callback still runs, but the keyboard stays closed; the caller
  // decides what the tap does.
  EXPECT_FALSE(input->keyBoard()->isShowing());
}

TEST_F(SafeInputTest, LiftMovesThePageOncePerShow) {
  struct Case {
    const char* name;
    double contentHeight;
    double bottom;
    double lift;  // 259 - (content - bottom) + 64
  };
  // The three cases cover both sides of the limit and the limit itself. With 800 of content and a
  // bottom of 600, only 200 is free below the row, so the lift is 259 - 200 + 64 = 123; with 823
  // and 500 it is 259 - 323 + 64 = 0.
  const Case cases[] = {
      {"room_to_spare", 1000, 500, -177},
      {"exactly_enough", 823, 500, 0},
      {"lifts", 800, 600, 123},
  };
  for (const auto& c : cases) {
    auto scroll = std::make_shared<uikit::ScrollView>(uikit::Rect{0, 0, uikit::Screen::width(), uikit::Screen::height()});
    scroll->setContentSize({uikit::Screen::width(), c.contentHeight});
    page->view()->addSubview(scroll);
    auto input = SafeInput::initWithCount(6, 200, false);
    scroll->addSubview(input);
    input->configBgScroll(scroll, c.bottom);
    EXPECT_DOUBLE_EQ(input->lift(), c.lift) << c.name;
    // A lift of zero or less means the keyboard fits below the row, so the page must not move at
    // all, and above all not by a negative amount.
    const double moved = c.lift > 0 ? c.lift : 0;
    // Showing twice must lift the page once. If the second call added the lift again, the offset
    // would be 246 instead of 123. The doubled close below checks the same for the way back.
    input->showKeyBoard();
    input->showKeyBoard();
    advance(1);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, moved) << c.name;
    // The content grows by the lift as well, so the shifted offset stays within the scroll range.
    EXPECT_DOUBLE_EQ(scroll->contentSize().height, c.contentHeight + moved) << c.name;
    input->resignKeyBoard();
    input->resignKeyBoard();
    advance(1);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 0) << c.name;
    EXPECT_DOUBLE_EQ(scroll->contentSize().height, c.contentHeight) << c.name;
    scroll->removeFromSuperview();
  }
}

TEST_F(SafeInputTest, OwnKeyboardModeConfiguresNoSecureField) {
  auto field = std::make_shared<SecureFieldDouble>(uikit::Rect{});
  SafeInput::configSafeFiled(field);
  SafeInput::fetchFactorWithObjcs({field});
  // Gives any queued work a chance to run, so that the missing calls and requests are a real
  // result and not just a matter of checking too early.
  runUntilIdle();
  EXPECT_TRUE(field->calls.empty());
  EXPECT_EQ(restServer().requestCount(), 0u);
}

// Repeats the base setup with secure mode on, a certificate in the settings and a server route
// that answers with a factor.
class SecureInputTest : public SafeInputTest {
 protected:
  void SetUp() override {
    SafeInputTest::SetUp();
    secure = std::make_unique<SecureModeOn>();
    setSettings([](platform::AppSettings& s) { s.secureKeyboardCertificate = "MIIBCgKCAQEAcert=="; });
    restServer().route("/api/pay/passwordFactor", Reply::json({{"result", 1}, {"data", {{"result", "F4C70R"}}}}));
  }
  void TearDown() override {
    // Secure mode is switched off before the base fixture is taken down, the reverse of the setup
    // order.
    secure.reset();
    SafeInputTest::TearDown();
  }
  // Holds only for rows made in secure mode, since mfield() is null with the own keyboard.
  SecureFieldDouble& field(SafeInput& input) { return static_cast<SecureFieldDouble&>(*input.mfield()); }
  std::unique_ptr<SecureModeOn> secure;
};

TEST_F(SecureInputTest, FieldIsConfiguredAndTheFactorFetchedUnderTheOverlay) {
  auto& server = restServer();
  // Holding the reply keeps the factor pending, so the waiting state can be inspected before
  // release() lets it arrive.
  server.hold();
  auto input = make(true);
  ASSERT_NE(input->mfield(), nullptr);
  EXPECT_EQ(input->keyBoard(), nullptr);
  auto& f = field(*input);
  // The list fixes the order of the field's setup calls as well as their presence. It contains no
  // factor, which arrives later from the server.
  EXPECT_EQ(f.calls, (std::vector<std::string>{"certificate", "ownKeyboard", "maxLength", "status", "keyOrder"}));
  EXPECT_EQ(f.certificate, "MIIBCgKCAQEAcert==");
  EXPECT_EQ(f.maxLength, 6);
  EXPECT_EQ(f.keyOrder, 1);
  EXPECT_FALSE(f.status);
  EXPECT_TRUE(f.ownKeyboard);
  ASSERT_TRUE(server.waitForHeldRequest());
  runUntilIdle();
  EXPECT_FALSE(ScreenDriver::findByClassName("ZQRLoadingView").empty());
  // This request to open is remembered, not lost: hasNotShow() turns true, and the arriving factor
  // opens the keyboard without a second call.
  input->showKeyBoard();
  EXPECT_TRUE(input->hasNotShow()) << "no factor yet: the keyboard waits";
  EXPECT_FALSE(f.isFirstResponder());
  server.release();
  ASSERT_TRUE(settle([&] { return f.factor() == "F4C70R"; }));
  advance(1);
  EXPECT_TRUE(ScreenDriver::findByClassName("ZQRLoadingView").empty());
  EXPECT_TRUE(f.isFirstResponder()) << "opened when the factor came";
  EXPECT_FALSE(input->hasNotShow());
  auto seen = *server.lastRequest();
  EXPECT_EQ(seen.method, "GET");
  EXPECT_EQ(seen.path, "/api/pay/passwordFactor");
  EXPECT_EQ(seen.paramMap()["pwdParamSwitch"], "SECURITY");
}

TEST_F(SecureInputTest, FailedOrUnreadableFactorLeavesTheKeyboardWaiting) {
  // The first case fails at HTTP level with status 500. The second succeeds but carries the number
  // 42 where a string is expected. They lead to different messages but to the same waiting state.
  const std::pair<Reply, const char*> cases[] = {
      {Reply::json({{"result", 1}}, 500), "网络连接失败，请稍后重试"},
      {Reply::json({{"result", 1}, {"data", {{"result", 42}}}}), "服务异常，请一会再试"},
  };
  for (const auto& [reply, message] : cases) {
    restServer().route("/api/pay/passwordFactor", reply);
    // Earlier cases have already sent requests, so the wait below looks for growth over this
    // count.
    const size_t before = restServer().requestCount();
    auto input = make(true);
    input->showKeyBoard();
    ASSERT_TRUE(settle([&] { return restServer().requestCount() > before && shows(message); })) << message;
    advance(1);
    EXPECT_EQ(field(*input).factor(), "");
    EXPECT_TRUE(input->hasNotShow());
    // Asking again without a factor must not open the field either.
    input->showKeyBoard();
    EXPECT_FALSE(field(*input).isFirstResponder());
    advance(5);
    input->removeFromSuperview();
  }
}

TEST_F(SecureInputTest, ContractOrderAndDotsFollowTheField) {
  auto input = make(false);
  auto& f = field(*input);
  // make(false) fetches nothing, so the factor is set by hand; with it in place the keyboard opens
  // at once.
  f.setFactor("F");
  input->showKeyBoard();
  ASSERT_TRUE(f.isFirstResponder());
  f.typeKeys("12345");
  // Dots come before the change report in this mode; one per report.
  EXPECT_EQ(log, (std::vector<std::string>{"change 1"}));
  log.clear();
  for (int i = 0; i < 4; ++i) f.typeKeys("");  // reports without growth move nothing
  log.clear();
  input->reset();
  f.typeKeys("1");
  EXPECT_EQ(log, (std::vector<std::string>{"change 1"})) << "the dots follow the field after a reset";
  log.clear();
  f.typeKeys("2");
  f.typeKeys("3");
  f.typeKeys("4");
  f.typeKeys("5");
  log.clear();
  f.typeKeys("6");
  // The sixth dot appears first, so both reports show 6. The border report comes before the change
  // report, the reverse of the order with the own keyboard.
  EXPECT_EQ(log, (std::vector<std::string>{"border 6 max", "change 6 max"}));
  EXPECT_FALSE(f.isFirstResponder()) << "the keyboard closed before the change report";
  EXPECT_EQ(input->outString(), "ENC(123456)");
  EXPECT_EQ(input->compareString(), "DIG(123456)");
  log.clear();
  f.deleteKey();
  // The dot is hidden before the report here, so it shows 5; the own keyboard reports 6 for the
  // same delete.
  EXPECT_EQ(log, (std::vector<std::string>{"change 5"}));
}

}  // namespace
}  // namespace qf::session::test

/*
 * Checks the rules of a form input row by driving it with taps and keys: grouping and length
 * limits, validation with timed hints, the title that appears above the text, and the chooser and
 * code-button forms. Tests put their rows on a page pushed onto the Home stack, read the result
 * back through the row, and call advance to get past animations and hint times. Session and tabs
 * must exist before the page is pushed, which SetUp takes care of.
 */
#include "features/cards/InPutView.h"

#include <any>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "network/UiComponents.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "session/MesCodeBtn.h"
#include "shell/pages/ZQRBaseViewController.h"
#include "shell/pages/ZQRMineScrollVc.h"
#include "tests/session/SessionFixture.h"
#include "tests/support/net/PumpUntil.h"
#include "ui/AnimationLabel.h"
#include "ui/ZQRUiComponents.h"

namespace qf::cards {
namespace {

using nlohmann::json;
using uikit::Color;
using uikit::Rect;
using uikit::driver::ScreenDriver;

constexpr const char* kSmsPath = "/api/user/sendMessageCode";

// A logged-in user ("tk123") with a plain page on the Home tab's stack, on
// which each test lays out its rows; the backend answers every call.
class InPutViewTest : public session::test::SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    network::setUiComponents(std::make_shared<ui::ZQRUiComponents>());
    makeTabs();
    backend().setDefault([](const qf::testing::RecordedRequest&) {
      return qf::testing::Reply::json({{"result", 1}, {"code", 0}, {"data", {{"result", true}}}});
    });
    logIn("u1", "tk123");
    page = std::make_shared<shell::ZQRBaseViewController>();
    navs[0]->push(page, false);
    settle();
  }
  void TearDown() override {
    page.reset();
    SessionFixture::TearDown();
    // The shared components are cleared last, so they are still in place while the session is
    // taken down.
    network::setUiComponents(nullptr);
  }

  // Rows sit at y and are not stacked. A test that puts several on the page removes the previous
  // one or passes another y, as overlapping rows would compete for the same tap.
  std::shared_ptr<InPutView> addRow(int kind, const std::string& title = "卡号", double y = 100) {
    auto row = InPutView::initWithTopOff(y);
    row->setTitle(title, "请输入" + title);
    row->setLimitKind(kind);
    page->view()->addSubview(row);
    settle();
    return row;
  }
  // Taps the row's field and types, one key at a time.
  void typeInto(const std::shared_ptr<InPutView>& row, const std::string& text) {
    // The tap gives the field focus, which type() relies on because it names no field. Text
    // already in the row is kept, and the keys continue it.
    auto tapped = ScreenDriver::tapView(row->filed());
    ASSERT_TRUE(tapped.ok) << tapped.error;
    auto typed = ScreenDriver::type(text);
    ASSERT_TRUE(typed.ok) << typed.error;
  }
  size_t smsRequests() {
    size_t n = 0;
    // Each request adds 1 or 0, as the comparison is evaluated before the addition.
    for (const auto& r : backend().requests()) n += r.path.rfind(kSmsPath, 0) == 0;
    return n;
  }

  std::shared_ptr<shell::ZQRBaseViewController> page;
};

TEST_F(InPutViewTest, ACardNumberIsGroupedAsTypedAndTakenAsPastedOrDeleted) {
  struct Case {
    const char* name;
    std::string typed, shown;
  };
  // In the last case 20 digits are typed and 19 stay: four groups of four plus 445, which makes 23
  // characters with the four spaces. In the second, only the leading 0 goes.
  const std::vector<Case> cases{
      {"grouped in fours", "62220", "6222 0"},
      {"a first 0 is dropped", "06222", "6222"},
      {"the 20th digit is refused", "62220202001122334455", "6222 0202 0011 2233 445"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto row = addRow(InPutView::kCardNumber);
    std::vector<std::string> changes;
    auto observer = platform::NotificationCenter::defaultCenter().addObserver(
        uikit::TextField::kTextDidChangeNotification, row->filed().get(),
        [&](const platform::Notification&) { changes.push_back(row->text()); });
    // The observer reads the row's text at the moment of each notice, so its last entry shows
    // whether a notice followed the final regrouping.
    typeInto(row, c.typed);
    EXPECT_EQ(row->text(), c.shown);
    // Every regrouped character is announced, as a typed one would be.
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), c.shown);
    row->removeFromSuperview();
  }
  auto row = addRow(InPutView::kCardNumber);
  EXPECT_EQ(row->filed()->keyboardType, uikit::KeyboardType::NumberPad);
  typeInto(row, "62220");
  ASSERT_TRUE(ScreenDriver::backspace().ok);
  // The space stays behind after the 0 is deleted: deleting does not regroup the text.
  EXPECT_EQ(row->text(), "6222 ");
  // A paste keeps its own form: the row groups only what is typed.
  row->filed()->setText("");
  ASSERT_TRUE(row->filed()->insertText("6222020200112233"));
  EXPECT_EQ(row->text(), "6222020200112233");
}

TEST_F(InPutViewTest, APhoneOrCodeRowKeepsElevenCharacters) {
  auto row = addRow(InPutView::kPhone, "手机号");
  EXPECT_EQ(row->filed()->keyboardType, uikit::KeyboardType::NumberPad);
  ASSERT_TRUE(ScreenDriver::tapView(row->filed()).ok);
  // Twelve characters arriving at once are cut to the first eleven, while a single key on a full
  // row changes nothing, so the limit covers pastes and keys alike.
  ASSERT_TRUE(row->filed()->insertText("138001380001"));
  EXPECT_EQ(row->text(), "13800138000");
  ASSERT_TRUE(ScreenDriver::type("9").ok);
  EXPECT_EQ(row->text(), "13800138000");
  // Other kinds take any length.
  auto plain = addRow(InPutView::kNone, "姓名", 160);
  EXPECT_EQ(plain->filed()->keyboardType, uikit::KeyboardType::Default);
  typeInto(plain, "138001380001");
  EXPECT_EQ(plain->text(), "138001380001");
}

TEST_F(InPutViewTest, FormatHandleChecksIdsAndPhones) {
  struct Case {
    const char* name;
    int kind;
    std::string typed;
    bool blocks;
    std::string hint;
  };
  // The two full IDs share their first 17 digits. Their weighted sum is 167, 167 mod 11 is 2, and
  // 2 stands for the check character X, so the ending 1 has to fail. The masked ID cannot be
  // checked this way and is let through.
  const std::vector<Case> cases{
      {"empty", InPutView::kIdNumber, "", true, ""},
      {"masked ID", InPutView::kIdNumber, "1101**********002X", false, ""},
      {"valid ID", InPutView::kIdNumber, "11010519491231002X", false, ""},
      {"bad check character", InPutView::kIdNumber, "110105194912310021", true, InPutView::kIdHint},
      {"phone not starting with 1", InPutView::kPhone, "2123456789", true, InPutView::kPhoneHint},
      {"valid phone", InPutView::kPhone, "13800138000", false, ""},
      {"plain text", InPutView::kNone, "张三", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto row = addRow(c.kind);
    if (!c.typed.empty()) typeInto(row, c.typed);
    // True means the row blocks the form. An empty row blocks without a hint, so a blocked result
    // does not imply that hint() has text.
    EXPECT_EQ(row->formatHandle(), c.blocks);
    EXPECT_EQ(row->hint(), c.hint);
    // While a hint is up, text() returns the hint in place of what was typed, so text() must not
    // be taken as input before hint() is known to be empty.
    EXPECT_EQ(row->text(), c.hint.empty() ? c.typed : c.hint);
    if (!c.hint.empty()) {
      EXPECT_FALSE(ScreenDriver::findByText(c.hint).empty()) << ScreenDriver::dump();
      EXPECT_EQ(row->filed()->textColor, Color::rgb(254, 78, 78));
      EXPECT_EQ(row->filed()->font.size, 12);
    }
    row->removeFromSuperview();
  }
}

TEST_F(InPutViewTest, AHintLastsThreeAndAHalfSecondsAndTheFlagUntilThePass) {
  auto row = addRow(InPutView::kPhone, "手机号");
  typeInto(row, "2123456789");
  advance(0.5);
  ASSERT_TRUE(row->formatHandle());
  // Checking again while the hint shows does not take the hint for input.
  EXPECT_TRUE(row->formatHandle());
  // Time counts from the first check: at 3.4 seconds the hint still stands, and 0.1 more makes 3.5
  // and clears it. The repeated check in between does not start the wait again.
  advance(3.4);
  EXPECT_EQ(row->text(), InPutView::kPhoneHint);
  advance(0.1);
  // The rejected number is not restored, so the user starts from an empty field, with the normal
  // colour and size back.
  EXPECT_EQ(row->text(), "");
  EXPECT_EQ(row->hint(), "");
  EXPECT_EQ(row->filed()->textColor, Color::rgb(51, 51, 51));
  EXPECT_EQ(row->filed()->font.size, 16);
  EXPECT_EQ(row->titleLabel()->text(), "");
  EXPECT_EQ(row->titleLabel()->alpha, 1);
  // The flag outlives the hint. It is seen to drop only after a check that passes, so an emptied
  // field alone does not reset it.
  EXPECT_TRUE(row->errorFlag());
  EXPECT_TRUE(row->formatHandle()) << "empty";
  typeInto(row, "13800138000");
  EXPECT_FALSE(row->formatHandle());
  EXPECT_FALSE(row->errorFlag());
  EXPECT_EQ(row->titleLabel()->textColor, Color::rgb(37, 145, 255));
}

TEST_F(InPutViewTest, TheTitleComesWithTheFirstTextAndGoesWithTheLast) {
  auto row = addRow(InPutView::kNone, "姓名");
  EXPECT_TRUE(ScreenDriver::findByText("姓名").empty());
  EXPECT_FALSE(ScreenDriver::findByText("请输入姓名").empty());
  typeInto(row, "张");
  // Half a second lets the title's animation end, so the frame read below is its resting place and
  // not a point on the way.
  advance(0.5);
  EXPECT_FALSE(ScreenDriver::findByText("姓名").empty()) << ScreenDriver::dump();
  const Rect title = row->titleLabel()->frame();
  EXPECT_EQ(title, (Rect{16, 11, uikit::Screen::width() - 16, 12.5}));
  EXPECT_EQ(row->titleLabel()->font.size, 12);
  typeInto(row, "三");
  advance(0.5);
  EXPECT_EQ(row->titleLabel()->text(), "姓名");
  // Two characters were typed, so the second backspace empties the field. The title is then gone
  // at once, with no advance in between.
  ASSERT_TRUE(ScreenDriver::backspace().ok);
  ASSERT_TRUE(ScreenDriver::backspace().ok);
  EXPECT_TRUE(ScreenDriver::findByText("姓名").empty());
  EXPECT_EQ(row->titleLabel()->textColor, Color::rgb(37, 145, 255));
}

TEST_F(InPutViewTest, ADisabledRowShowsItsPlaceholderAndDoesNotEdit) {
  auto row = addRow(InPutView::kNone, "姓名");
  // The placeholder set here is what the disabled row reports as its text. It remains as real text
  // once the row is enabled, so typing one more character appends to it.
  row->setTitle("", "张三");
  row->setInPutState(false);
  EXPECT_EQ(row->text(), "张三");
  EXPECT_FALSE(ScreenDriver::tapView(row->filed()).ok);
  EXPECT_FALSE(row->filed()->becomeFirstResponder());
  row->setInPutState(true);
  typeInto(row, "李");
  EXPECT_EQ(row->text(), "张三李");
}

TEST_F(InPutViewTest, BeginningToEditAnnouncesTheField) {
  auto row = addRow(InPutView::kNone);
  std::vector<std::shared_ptr<uikit::View>> announced;
  auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      shell::ZQRMineScrollVc::kSendFiledNotification, nullptr, [&](const platform::Notification& n) {
        // The pointer form of any_cast gives null for another type instead of throwing. The type
        // must match exactly, so the sender has to post the field as a shared pointer to View.
        if (auto* v = std::any_cast<std::shared_ptr<uikit::View>>(&n.object)) announced.push_back(*v);
      });
  ASSERT_TRUE(ScreenDriver::tapView(row->filed()).ok);
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0], row->filed());
  EXPECT_TRUE(row->filed()->isFirstResponder());

  // On a scrolling form page, a tap beside the announced field ends its editing.
  auto form = std::make_shared<shell::ZQRMineScrollVc>();
  navs[0]->push(form, false);
  settle();
  // The form has to be listening before the field is tapped, because it learns which field is
  // being edited from the announcement.
  form->configKeyBoardObseverWithOff(300);
  auto formRow = InPutView::initWithTopOff(20);
  form->scroll->addSubview(formRow);
  ASSERT_TRUE(ScreenDriver::tapView(formRow->filed()).ok);
  ASSERT_TRUE(formRow->filed()->isFirstResponder());
  auto tapped = ScreenDriver::tapView(form->scroll);
  ASSERT_TRUE(tapped.ok) << tapped.error;
  EXPECT_FALSE(formRow->filed()->isFirstResponder());
}

TEST_F(InPutViewTest, AChooserRowTakesTapsForItsCallback) {
  auto row = addRow(InPutView::kNone, "开户地区");
  std::vector<InPutView*> chosen;
  row->clickHandleWithBlock([&](InPutView& r) { chosen.push_back(&r); });
  ASSERT_TRUE(row->arrow());
  // The arrow is centred in a row 50 high: 18.5 plus half of 13 is 25. Its right edge is 22 from
  // the screen's.
  EXPECT_EQ(row->arrow()->frame(), (Rect{uikit::Screen::width() - 30, 18.5, 8, 13}));
  EXPECT_NE(ScreenDriver::dump().find("image=\"arrow1\""), std::string::npos) << ScreenDriver::dump();
  // The field no longer edits: a tap on it, as anywhere on the row, chooses.
  auto tapped = ScreenDriver::tapView(row);
  ASSERT_TRUE(tapped.ok) << tapped.error;
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0], row.get());
  EXPECT_FALSE(row->filed()->isFirstResponder());
}

TEST_F(InPutViewTest, RightTextLineAndSmsButtonSitWhereTheyBelong) {
  const double w = uikit::Screen::width();
  auto row = addRow(InPutView::kPhone, "验证码");
  row->configRightTxt("储蓄卡");
  // The second call must reuse the first label, so a single tagged view is found and it holds the
  // newer text.
  row->configRightTxt("信用卡");
  auto right = ScreenDriver::findByTag(InPutView::kRightTextTag);
  ASSERT_EQ(right.size(), 1u);
  // The label ends at w - 35, which leaves 5 before the place where a chooser row has its arrow.
  EXPECT_EQ(right[0]->frame(), (Rect{w - 175, 0, 140, 50}));
  EXPECT_EQ(row->rightLabel()->text(), "信用卡");
  EXPECT_EQ(row->rightLabel()->textAlignment, uikit::TextAlignment::Right);

  row->addLine();
  // Adding the line twice must not stack two: a single removeLine below leaves none behind.
  row->addLine();
  ASSERT_EQ(row->viewWithTag(InPutView::kLineTag)->frame(), (Rect{15, 49.5, w - 15, 0.5}));
  row->removeLine();
  EXPECT_FALSE(row->viewWithTag(InPutView::kLineTag));

  std::string phone = "13800138000";
  row->configRightBtnWithPhoneBlock([&] { return phone; });
  ASSERT_TRUE(row->codeButton());
  EXPECT_EQ(row->codeButton()->frame(), (Rect{w - 116, 5, 100, 40}));
  // The number changes after the button is set up, so the request shows whether the block is asked
  // at the tap or its answer was kept from earlier.
  phone = "13900139000";
  auto tapped = ScreenDriver::tap("获取验证码");
  ASSERT_TRUE(tapped.ok) << tapped.error;
  // The request reaches the loopback server in its own time, so the test waits for it before
  // settling the reply.
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return smsRequests() == 1; }));
  settle();
  for (const auto& r : backend().requests()) {
    if (r.path.rfind(kSmsPath, 0) == 0) {
      EXPECT_EQ(r.paramMap()["telephone"], "13900139000");
    }
  }
}

// The field clamps its own ranges, so no key reaches this; the hook is asked
// directly, as an input method outside the field would ask it.
TEST_F(InPutViewTest, AReplacementBeyondTheTextIsRefused) {
  for (int kind : {InPutView::kNone, InPutView::kCardNumber, InPutView::kPhone, InPutView::kIdNumber}) {
    SCOPED_TRACE(kind);
    auto row = addRow(kind);
    typeInto(row, "1");
    auto& field = *row->filed();
    // The text is one character long: the first range starts beyond its end, and the second starts
    // inside but runs past it. Both must be refused for each kind, whatever its other limits.
    EXPECT_FALSE(row->shouldChangeCharacters(field, {2, 0}, "2"));
    EXPECT_FALSE(row->shouldChangeCharacters(field, {0, 2}, ""));
    EXPECT_EQ(row->text(), "1");
    row->removeFromSuperview();
  }
}

}  // namespace
}  // namespace qf::cards

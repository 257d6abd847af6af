/*
 * Tests the staff channel: an account check that leads to a list of fixed-term issues, and that
 * list in both of its styles. `FixedListTest` opens the list directly with a style, while
 * `StaffCheckTest` fills the two fields and runs the button's handler. An accepted account opens
 * the list in style 1, a rejected one brings up a box with two ways on, and a failed request only
 * shows the server's message. The last tests cover how the form moves for the keyboard and how the
 * eye button reveals the password, the latter read from a text dump of the screen.
 */
#include <gtest/gtest.h>

#include "features/wealth/ZQRFiedListTableViewCell.h"
#include "features/wealth/ZQRFixedFinacialDetailViewController.h"
#include "features/wealth/ZQRFixedFinancialViewController.h"
#include "features/wealth/ZQRStaffViewController.h"
#include "features/wealth/models/ZQRProjectDetailModel.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewAnimation.h"
#include "tests/features/wealth/WealthPagesFixture.h"
#include "ui/PlDIYAutoFooter.h"
#include "ui/ZQRButton.h"
#include "ui/ZQRPlRefreshNormalHeader.h"

namespace qf::wealth::test {
namespace {

// Builds one page of issues. `first` is merged into the first item only, so a test can change or
// add a field there while the others keep their defaults; with a count of 0 it has no effect.
Reply issues(int count, bool lastPage, const json& first = json::object()) {
  json items = json::array();
  for (int i = 0; i < count; ++i) {
    json item = {{"displayCode", "D" + std::to_string(i + 1)}, {"venderCode", "V"}, {"displayName", "产品"},
                 {"buyFlag", 1}, {"totalStock", 100}, {"usableStock", 50}};
    // Merging overwrites keys that exist: {"venderCode": null} turns "V" into null and leaves the
    // rest alone.
    if (i == 0) item.update(first);
    items.push_back(item);
  }
  return ok({{"dataList", items}, {"lastPage", lastPage}});
}

class FixedListTest : public WealthPagesFixture {
 protected:
  std::shared_ptr<ZQRFixedFinancialViewController> open(long long style) {
    // An empty page goes under the list, which makes the stack three high. Closing to the root
    // then leaves 1, while going back a single step would leave 2.
    navs[0]->push(std::make_shared<uikit::ViewController>(), false);
    auto list = std::make_shared<ZQRFixedFinancialViewController>();
    // The style must be known before the push, because the first request, the title and the close
    // item depend on it.
    list->setFinancialStyle(style);
    navs[0]->push(list, false);
    runUntilIdle();
    return list;
  }
};

// Style 0 asks for the properties "1,3" and style 1 for "2". Only style 1 carries a close item
// that leads to the root.
TEST_F(FixedListTest, EachStyleAsksForItsProductsUnderItsTitle) {
  struct Case {
    long long style;
    const char* title;
    const char* properties;
    bool closeItem;
  } cases[] = {{0, "定期理财", "1,3", false}, {1, "员工专享理财", "2", true}};
  answer(kFixedList, issues(1, true));
  // The number of requests grows over both styles, so the second one waits for 2.
  size_t sent = 0;
  for (const auto& c : cases) {
    auto list = open(c.style);
    ASSERT_TRUE(waitForRequests(kFixedList, ++sent));
    const auto request = received(kFixedList).back();
    auto properties = request.params.find("projectProperties");
    ASSERT_NE(properties, request.params.end());
    EXPECT_EQ(properties->second, c.properties);
    EXPECT_EQ(pathFromEnd(request, 0), "10") << "ten to a page";
    EXPECT_EQ(pathFromEnd(request, 1), "1") << "page 1";
    EXPECT_EQ(list->titleLabel()->text(), c.title);
    auto left = list->navigationItem().leftBarButtonItems;
    ASSERT_FALSE(left.empty());
    auto button = std::dynamic_pointer_cast<uikit::Button>(left.back()->customView());
    ASSERT_TRUE(button);
    // Both styles have a button as their last left item; the size of 60 by 40 tells the close item
    // from the other one.
    EXPECT_EQ(button->frame().size == (uikit::Size{60, 40}), c.closeItem) << c.style;
    if (c.closeItem) {
      ASSERT_TRUE(ScreenDriver::tapView(button));
      advance(1);
      EXPECT_EQ(navs[0]->viewControllers().size(), 1u) << "back to the root";
    }
    // Takes style 0 back to the root; style 1 is already there.
    navs[0]->popToRoot(false);
  }
}

// An empty page is replaced by a single placeholder row with its own cell and height. Selecting it
// must neither open a page nor record a click, as there is no product behind it.
TEST_F(FixedListTest, AnEmptyListShowsOneRowThatDoesNothing) {
  // The page is empty but not the last one, which separates "no products" from "no more pages":
  // the footer has to stay visible.
  answer(kFixedList, issues(0, false));
  auto list = open(1);
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return list->noProduct(); }));
  auto& table = *list->solidFinancialTableView();
  EXPECT_EQ(list->numberOfSections(table), 1);
  EXPECT_EQ(list->cellForRow(table, {0, 0})->className(), "ZQRSolidNoneTableViewCell");
  EXPECT_EQ(list->heightForRow(table, {0, 0}), ui::ZQRSolidNoneTableViewCell::heightForCell());
  EXPECT_FALSE(list->refreshFooter()->hidden) << "more pages may follow";
  list->didSelectRow(table, {0, 0});
  advance(1);
  EXPECT_EQ(navs[0]->topViewController(), list);
  EXPECT_TRUE(records("FixedFinancialCellBtnClick").empty());

  // A pull that brings products must remove the placeholder, and rows go back to the product cell
  // at 219 pt.
  answer(kFixedList, issues(2, true));
  list->refreshHeader()->beginRefreshing();
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return list->list().size() == 2; }));
  EXPECT_FALSE(list->noProduct());
  EXPECT_EQ(list->cellForRow(table, {1, 0})->className(), "ZQRFiedListTableViewCell");
  EXPECT_EQ(list->heightForRow(table, {1, 0}), 219);
}

// The end of the list has three signs: a hidden footer, its NoMoreData state and the closing view
// under the table. A refresh that is not the last page has to take back all three, or further
// pages could not be reached.
TEST_F(FixedListTest, TheLastPageHidesTheFooterAndShowsTheEndOfTheList) {
  answer(kFixedList, issues(3, true));
  auto list = open(0);
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return list->list().size() == 3; }));
  EXPECT_TRUE(list->refreshFooter()->hidden);
  EXPECT_EQ(list->refreshFooter()->state(), uikit::RefreshState::NoMoreData);
  EXPECT_EQ(list->solidFinancialTableView()->tableFooterView(), list->tableFoterView());

  answer(kFixedList, issues(10, false));
  list->refreshHeader()->beginRefreshing();
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return list->list().size() == 10; }));
  EXPECT_FALSE(list->refreshFooter()->hidden);
  EXPECT_EQ(list->refreshFooter()->state(), uikit::RefreshState::Idle);
  EXPECT_NE(list->solidFinancialTableView()->tableFooterView(), list->tableFoterView());
  EXPECT_EQ(list->currentPage(), 2);
}

// The first issue has a null vender code, which must appear in the record as an empty text next to
// D1 and not drop out.
TEST_F(FixedListTest, ATapOpensTheIssueAndReportsBothCodes) {
  answer(kFixedList, issues(2, true, {{"venderCode", nullptr}}));
  auto list = open(0);
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return list->list().size() == 2; }));
  forgetRecords();
  list->didSelectRow(*list->solidFinancialTableView(), {0, 0});
  advance(1);
  auto detail = std::dynamic_pointer_cast<ZQRFixedFinacialDetailViewController>(navs[0]->topViewController());
  ASSERT_TRUE(detail);
  // The detail page receives the very model of the tapped row.
  EXPECT_EQ(detail->projectDetailMoel(), list->list()[0]);
  const auto clicks = records("FixedFinancialCellBtnClick");
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_NE(clicks[0].find("\"displaycode\":\"D1\""), std::string::npos) << clicks[0];
  EXPECT_NE(clicks[0].find("\"vendercode\":\"\""), std::string::npos) << clicks[0];
}

class StaffCheckTest : public WealthPagesFixture {
 protected:
  std::shared_ptr<ZQRStaffViewController> open() {
    // Gives the staff page something to return to when the user leaves it.
    navs[0]->push(std::make_shared<uikit::ViewController>(), false);
    auto staff = std::make_shared<ZQRStaffViewController>();
    navs[0]->push(staff, false);
    runUntilIdle();
    return staff;
  }
  // The field is emptied first because inserted text joins what is already there; otherwise each
  // case would carry the text of the one before.
  static void fill(uikit::TextField& field, const std::string& text) {
    field.setText("");
    field.insertText(text);
  }
  // Calls the handler directly, so the outcome does not depend on whether the button is enabled.
  void check(ZQRStaffViewController& staff, const std::string& account, const std::string& password) {
    fill(*staff.staffAcountTextView, account);
    fill(*staff.passWordTextFiled, password);
    staff.cheackBtnClick();
  }
};

// Spaces alone do not make an account, though spaces around one are allowed. The password only has
// to be non-empty.
TEST_F(StaffCheckTest, TheButtonNeedsAnAccountBeyondSpacesAndAPassword) {
  struct Case {
    const char* account;
    const char* password;
    bool enabled;
  } cases[] = {
      {"", "pw", false}, {"   ", "pw", false}, {"\t", "pw", true}, {"a", "", false}, {" a ", "pw", true},
  };
  auto staff = open();
  EXPECT_FALSE(staff->cheackInfoBtn->enabled());
  for (const auto& c : cases) {
    fill(*staff->staffAcountTextView, c.account);
    fill(*staff->passWordTextFiled, c.password);
    EXPECT_EQ(staff->cheackInfoBtn->enabled(), c.enabled) << "[" << c.account << "][" << c.password << "]";
  }
}

// The login is checked when the button is pressed. Draining before the last line gives a wrongly
// sent request the time to show up.
TEST_F(StaffCheckTest, LoggedOutNothingIsSent) {
  auto staff = open();
  check(*staff, "emp", "pw");
  advance(0.1);
  EXPECT_TRUE(shows("请用户先登录"));
  drain();
  EXPECT_TRUE(received(kStaffCheck).empty());
}

TEST_F(StaffCheckTest, AnAcceptedAccountOpensTheStaffListAndReloadsTheUser) {
  logIn("u1", "tk-staff");
  answer(kStaffCheck, ok({{"result", true}}));
  auto staff = open();
  // Taken before the check, so the search below starts at the first request sent after it and does
  // not mistake an older user load for the new one.
  const size_t userLoads = backend().requests().size();
  // The account loses the white space around it but keeps the space inside, so " \temp 01\t " is
  // sent as "emp 01". The password is sent unchanged, since a space may be part of it.
  check(*staff, " \temp 01\t ", " pw ");
  // The loading layer must be up as soon as the handler returns, before any reply.
  EXPECT_TRUE(staff->cheackInfoBtn->layerView() && staff->cheackInfoBtn->layerView()->superview()) << "loading";
  ASSERT_TRUE(waitForRequests(kStaffCheck, 1));
  ASSERT_TRUE(qf::testing::pumpUntil(
      [&] { return navs[0]->topViewController()->className() == "ZQRFixedFinancialViewController"; }));
  const auto request = received(kStaffCheck).front();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.params.find("account")->second, "emp 01");
  EXPECT_EQ(request.params.find("password")->second, " pw ");
  EXPECT_EQ(request.params.find("token")->second, "tk-staff");
  auto list = std::dynamic_pointer_cast<ZQRFixedFinancialViewController>(navs[0]->topViewController());
  EXPECT_EQ(list->financialStyle(), 1);
  // Searching backwards from position 0 only matches a path that begins with the user info path,
  // whatever follows it.
  ASSERT_TRUE(qf::testing::pumpUntil([&] {
    for (size_t i = userLoads; i < backend().requests().size(); ++i)
      if (backend().requests()[i].path.rfind(kUserInfo, 0) == 0) return true;
    return false;
  })) << "the user info is loaded again";
}

// A reply without a result is treated like a false one. The box offers two ways on: retrying
// clears the form for another attempt, leaving closes the staff page.
TEST_F(StaffCheckTest, ARejectionShowsTheBoxWhoseButtonsLeaveOrStartAgain) {
  logIn("u1", "tk-staff");
  struct Case {
    const char* name;
    Reply reply;
  } cases[] = {{"NO", ok({{"result", false}})}, {"result missing", ok(json::object())}};
  for (const auto& c : cases) {
    answer(kStaffCheck, c.reply);
    auto staff = open();
    check(*staff, "emp", "pw");
    ASSERT_TRUE(qf::testing::pumpUntil([&] { return staff->showView->superview() != nullptr; })) << c.name;
    // Lets the 0.3 s appearance finish, so the box can be checked at its end state: fully opaque
    // and at its natural size.
    advance(0.3);
    const auto shown = uikit::ViewAnimation::records();
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const auto& r) { return r.duration == 0.3; })) << c.name;
    EXPECT_EQ(staff->showConneriView->alpha, 1) << c.name;
    EXPECT_EQ(staff->showConneriView->transform.scaleX, 1) << c.name;
    EXPECT_EQ(staff->staffAcountTextView->text(), "emp") << "the fields keep their text";

    // Retrying removes the box and empties both fields, which also disables the button again.
    staff->showBtnClick(ZQRStaffViewController::kRetryTag);
    advance(0.25);
    EXPECT_FALSE(staff->showView->superview());
    EXPECT_EQ(staff->staffAcountTextView->text(), "");
    EXPECT_EQ(staff->passWordTextFiled->text(), "");
    EXPECT_FALSE(staff->cheackInfoBtn->enabled());

    // A second rejection on the same page shows that the box can come back after a retry.
    check(*staff, "emp", "pw");
    ASSERT_TRUE(qf::testing::pumpUntil([&] { return staff->showView->superview() != nullptr; })) << c.name;
    staff->showBtnClick(ZQRStaffViewController::kLeaveTag);
    advance(1);
    EXPECT_NE(navs[0]->topViewController(), staff) << c.name;
    navs[0]->popToRoot(false);
  }
}

// A refused request is not a rejected account: the message appears without the box, the password
// stays for another attempt and the loading layer is gone.
TEST_F(StaffCheckTest, AFailureShowsTheServersMessage) {
  logIn("u1", "tk-staff");
  answer(kStaffCheck, refused("账号校验失败"));
  auto staff = open();
  check(*staff, "emp", "pw");
  ASSERT_TRUE(waitForRequests(kStaffCheck, 1));
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return shows("账号校验失败"); }));
  EXPECT_FALSE(staff->showView->superview());
  EXPECT_EQ(staff->passWordTextFiled->text(), "pw");
  // The layer may never have been made or may just be detached; either way nothing covers the
  // button.
  EXPECT_TRUE(!staff->cheackInfoBtn->layerView() || !staff->cheackInfoBtn->layerView()->superview());
}

// Runs under both kinds of navigation bar, because the form's resting offset differs: under a
// translucent bar it starts 64 pt down, at offset -64 with a top inset of 64, and under an opaque
// one at 0.
TEST_F(StaffCheckTest, TheKeyboardLiftsOnlyAFieldCloseToItAndHidingPutsTheFormBack) {
  for (const bool translucent : {true, false}) {
    navs[0]->navigationBar()->setTranslucent(translucent);
    auto staff = open();
    const double restingY = translucent ? -64 : 0;
    // Near the top: no lift, only the mask that closes the keyboard.
    ASSERT_TRUE(ScreenDriver::tapView(staff->staffAcountTextView));
    advance(0.3);
    // Read while the keyboard is up, as the offset after hiding would not show whether the form
    // had moved.
    const double before = staff->mainScrollView->contentOffset().y;
    ASSERT_TRUE(staff->maskControl() && staff->maskControl()->superview());
    staff->view()->endEditing(true);
    advance(0.3);
    EXPECT_FALSE(staff->maskControl()->superview());
    EXPECT_EQ(staff->mainScrollView->contentOffset().y, restingY) << translucent;
    EXPECT_EQ(staff->mainScrollView->contentInset.top, -restingY) << translucent;
    EXPECT_EQ(before, restingY) << "the form fits above the keyboard";

    // Low on the page: lifted by what is missing of the 30 pt gap.
    auto form = staff->passWordTextFiled->superview();
    // Moves the form to the bottom 200 pt of the page, so that the password field comes too close
    // to the keyboard.
    form->setFrame({0, staff->view()->bounds().height() - 200, uikit::Screen::width(), 200});
    const auto frame =
        staff->passWordTextFiled->convertRectTo(staff->passWordTextFiled->bounds(), staff->view().get());
    // The free space between field and keyboard less the wanted 30 pt; a negative value is what is
    // missing. With 20 pt free the gap is -10, so under an opaque bar the form scrolls to 10 and
    // gets a bottom inset of 20.
    const double gap = staff->view()->bounds().height() - frame.maxY() - uikit::Keyboard::kHeight - 30;
    // Makes sure that a lift is really needed; otherwise the checks below would say nothing about
    // it.
    ASSERT_LT(gap, -1) << frame.maxY() << " in " << staff->view()->bounds().height();
    ASSERT_TRUE(ScreenDriver::tapView(staff->passWordTextFiled));
    advance(0.3);
    EXPECT_NEAR(staff->mainScrollView->contentOffset().y, restingY - gap, 1e-9) << translucent;
    EXPECT_NEAR(staff->mainScrollView->contentInset.bottom, staff->mainScrollView->contentOffset().y - gap, 1e-9);
    staff->view()->endEditing(true);
    advance(0.3);
    EXPECT_EQ(staff->mainScrollView->contentOffset().y, restingY) << translucent;
    navs[0]->popToRoot(false);
  }
}

// The dump's line that holds `mark` and the line after it, without their
// indents, the second marked "inside" when it is one level deeper.
std::string lineAndNext(const std::string& mark) {
  const std::string dump = ScreenDriver::dump();
  const auto at = dump.find(mark);
  // Returns a text instead of failing, so the comparison in the test fails and prints the whole
  // dump.
  if (at == std::string::npos) return "no line holds " + mark + " in\n" + dump;
  // When the mark is on the first line no line break is found, and adding 1 to npos wraps to 0,
  // the start of the dump.
  const auto start = dump.rfind('\n', at) + 1;
  const auto end = dump.find('\n', at);
  const auto nextEnd = dump.find('\n', end + 1);
  const std::string line = dump.substr(start, end - start), next = dump.substr(end + 1, nextEnd - end - 1);
  // Each level is indented by two columns, so a next line that starts exactly two further right is
  // a child of the marked one.
  const auto indent = line.find('<'), nextIndent = next.find('<');
  return line.substr(indent) + "\n" + (nextIndent == indent + 2 ? "inside " : "") + next.substr(nextIndent);
}

// The eye sits at the password field's right end, inside it on screen, and
// takes its own taps: the dots turn into the password and back.
TEST_F(StaffCheckTest, TheEyeShowsAndHidesThePassword) {
  auto staff = open();
  // The tap on the placeholder gives the field the focus, which the typing on the next line needs.
  ASSERT_TRUE(ScreenDriver::tap("请输入密码"));
  ASSERT_TRUE(ScreenDriver::type("pw12"));
  // The field leaves 20 pt on each side. On a screen 375 pt wide it measures 335, and the eye, 44
  // pt wide, starts at 291 within it.
  const int width = static_cast<int>(uikit::Screen::width()) - 40;
  // Builds the two expected lines. The button's position is relative to the field, so its x is the
  // width less 44, and "inside" demands that it is the field's child.
  const auto shown = [&](const std::string& text, const std::string& eye) {
    return "<TextField> (20,54," + std::to_string(width) + ",44) text=\"" + text +
           "\" placeholder=\"请输入密码\" focused\ninside <Button> (" + std::to_string(width - 44) +
           ",0,44,44) title=\"\" image=\"" + eye + "\"";
  };
  EXPECT_EQ(lineAndNext("placeholder=\"请输入密码\""), shown("••••", "account_closePassword"));

  const auto buttons = ScreenDriver::findByClassName("Button");
  // The eye has no title to search for, so it is found as the button whose parent is the password
  // field.
  const auto eye = std::find_if(buttons.begin(), buttons.end(),
                                [&](const auto& b) { return b->superview() == staff->passWordTextFiled; });
  ASSERT_NE(eye, buttons.end()) << ScreenDriver::dump();
  ASSERT_TRUE(ScreenDriver::tapView(*eye));
  // The suffix lands on the second line, so it is the eye that must be selected, while the field
  // still has to be focused.
  EXPECT_EQ(lineAndNext("placeholder=\"请输入密码\""), shown("pw12", "account_showPassword") + " selected");
  EXPECT_EQ(ScreenDriver::findByText("pw12").size(), 1u);
  EXPECT_TRUE(staff->passWordTextFiled->isFirstResponder()) << "the eye leaves the typing where it was";
  ASSERT_TRUE(ScreenDriver::tapView(*eye));
  EXPECT_EQ(lineAndNext("placeholder=\"请输入密码\""), shown("••••", "account_closePassword"));
  // Hidden again, the password must not be found as text on the screen, not merely be drawn as
  // dots.
  EXPECT_TRUE(ScreenDriver::findByText("pw12").empty());
}

}  // namespace
}  // namespace qf::wealth::test

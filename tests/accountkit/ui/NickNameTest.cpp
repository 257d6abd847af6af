/*
 * Drives the nickname editor of the profile screens with simulated edits and taps, and checks its
 * save button, the update request, the messages and the way it leaves. A test logs in, pushes the
 * editor over a root screen, replaces the text in one edit, then saves or goes back. Saving
 * succeeds, fails or is held at the scripted server, and the test looks at the toast, the current
 * user and the navigation stack. Going back raises an alert if a valid change is unsaved.
 */
#include <gtest/gtest.h>

#include "accountkit/ui/profile/RQASNickNameViewController.h"
#include "platform/runtime/Device.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Utf16.h"
#include "tests/accountkit/ui/ProfileFixture.h"

namespace qf::accountkit::ui::test {
namespace {

class NickNameTest : public ProfileFixture {
 protected:
  // The editor pushed over a kit root screen.
  std::shared_ptr<RQASNickNameViewController> pushEditor() {
    // The root is presented on the host first, so the editor has a screen below it to return to.
    root = RQASBaseViewController::presentViewControllerFrom<RootScreen>(host.get());
    finishAnimations();
    editor = RQASNickNameViewController::make();
    root->navigationController()->push(editor, true);
    finishAnimations();
    return editor;
  }
  // The whole text replaced in one edit, as a paste over a selection.
  void replaceText(const std::string& text) {
    // Tapping the field makes it the one being edited before the selection is set. Inserting over
    // the full selection is a single edit, so the editor does not see the states in between that
    // typing would produce.
    auto field = editor->textField();
    ASSERT_TRUE(ScreenDriver::tapView(field)) << ScreenDriver::dump();
    // Selection ranges count UTF-16 units, not bytes: two emoji take 4 units but 8 bytes in UTF-8.
    field->setSelectedRange({0, uikit::utf16::toUtf16(field->text()).size()});
    if (text.empty()) {
      field->deleteBackward();
    } else {
      field->insertText(text);
    }
  }
  bool onTop() const { return root->navigationController()->topViewController() == editor; }
  std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  }

  std::shared_ptr<RootScreen> root;
  // One test drops this pointer while a save is running. After that onTop() says nothing useful,
  // so that test compares with the root instead.
  std::shared_ptr<RQASNickNameViewController> editor;
};

// The rows fit a length from 4 to 32 in which an emoji weighs two. Two emoji make 4 and pass, an
// emoji with "a" makes 3 and fails, 16 emoji make 32 and pass, 32 make 64 and fail. The current
// name is no change and leaves the button off.
TEST_F(NickNameTest, SaveIsOnOnlyForAValidChange) {
  login();
  pushEditor();
  EXPECT_EQ(editor->textField()->text(), "老用户");
  EXPECT_FALSE(editor->saveButton()->enabled());
  struct Case {
    std::string text;
    bool on;
  } cases[] = {{"abcd", true}, {"老用户", false}, {"abc", false}, {repeat("x", 32), true},
               {repeat("x", 33), false}, {"😀😀", true}, {"😀a", false}, {repeat("😀", 16), true},
               {repeat("😀", 32), false}};
  for (const auto& c : cases) {
    replaceText(c.text);
    EXPECT_EQ(editor->saveButton()->enabled(), c.on) << c.text;
    EXPECT_EQ(editor->saveButton()->selected(), c.on) << c.text;
  }
  replaceText("abcd");
  // Erasing is the exception: the button stays as "abcd" left it, so an empty text can still reach
  // the save action.
  replaceText("");
  EXPECT_TRUE(editor->saveButton()->enabled()) << "erasing keeps the button";
  EXPECT_EQ(editor->title(), "昵称");
}

TEST_F(NickNameTest, AnInvalidTextIsRefusedWithoutARequest) {
  login();
  pushEditor();
  replaceText("abcd");
  replaceText("");
  ASSERT_TRUE(ScreenDriver::tapView(editor->saveButton()));
  EXPECT_EQ(toastOnScreen(), "请确保昵称输入符合规则");
  // Gives a request time to arrive before the test claims that there was none.
  settle();
  EXPECT_TRUE(server().operationsOn("/sdkAccount/updateUserInfo").empty());
}

// The update carries the other profile fields along with the nickname. A gender of 2 is sent as
// "2", while the unknown value 7 is sent as "0". A birthday or province that the user lacks is
// left out and not sent empty.
TEST_F(NickNameTest, SaveSendsTheModelsFieldsAndLeavesWithoutAsking) {
  struct Case {
    nlohmann::json fields;
    std::string gender;
    std::optional<std::string> birthday;
  } cases[] = {{{{"gender", 2}, {"birthday", "1990-05-06"}, {"province", "广东"}, {"city", "深圳"}}, "2", "1990-05-06"},
               {{{"gender", 0}}, "0", std::nullopt},
               {{{"gender", 7}}, "0", std::nullopt}};
  for (const auto& c : cases) {
    // Fixes a zone ahead of UTC, where midnight on 6 May is still 5 May in UTC. A birthday read in
    // one zone and written in another would come out a day early.
    platform::Device::current().timeZoneId = "Asia/Shanghai";
    login(c.fields);
    pushEditor();
    replaceText("新的昵称呀");
    size_t before = server().operationsOn("/sdkAccount/updateUserInfo").size();
    ASSERT_TRUE(ScreenDriver::tapView(editor->saveButton()));
    settle();
    auto ops = server().operationsOn("/sdkAccount/updateUserInfo");
    // Must be fatal: without a new request, ops.back() would read an older one or an empty list.
    ASSERT_EQ(ops.size(), before + 1);
    auto p = accountkit::test::AccountServiceServer::parameters(ops.back());
    EXPECT_EQ(p["uid"], "42");
    EXPECT_EQ(p["gender"], c.gender);
    EXPECT_EQ(p["nickname"], "新的昵称呀");
    EXPECT_EQ(p.count("birthday") ? std::optional<std::string>(p["birthday"]) : std::nullopt, c.birthday);
    EXPECT_EQ(p.count("province"), c.fields.contains("province") ? 1u : 0u);
    EXPECT_EQ(toastOnScreen(), "保存成功");
    finishAnimations();
    EXPECT_FALSE(ScreenDriver::frontAlert());
    EXPECT_EQ(root->navigationController()->topViewController(), root);
    EXPECT_EQ(RQASUserManager::defaultUserManager().currentUser()->nickname, "新的昵称呀");
    host->dismiss(false, nullptr);
    finishAnimations();
  }
}

// After a refusal the text, the button and the unsaved state must remain, so the user can correct
// the name and save again.
TEST_F(NickNameTest, AFailedSaveKeepsTheScreenAndText) {
  login();
  server().route("/sdkAccount/updateUserInfo", nlohmann::json{{"status", 0}, {"message", "昵称已被占用"}});
  pushEditor();
  replaceText("占用的昵称");
  ASSERT_TRUE(ScreenDriver::tapView(editor->saveButton()));
  settle();
  EXPECT_EQ(toastOnScreen(), "昵称已被占用");
  EXPECT_TRUE(onTop());
  EXPECT_EQ(editor->textField()->text(), "占用的昵称");
  EXPECT_TRUE(editor->saveButton()->enabled());
  EXPECT_FALSE(editor->saved());
}

TEST_F(NickNameTest, ASaveEndsAsUsualAfterTheUserHasGoneBack) {
  for (bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused" : "saved");
    login();
    if (refused) server().route("/sdkAccount/updateUserInfo", nlohmann::json{{"status", 0}, {"message", "昵称已被占用"}});
    pushEditor();
    replaceText("新的昵称呀");
    // Holding starts before the tap, so the answer cannot arrive while the user is still leaving.
    server().hold();
    ASSERT_TRUE(ScreenDriver::tapView(editor->saveButton()));
    // Makes sure the request is really under way before going back.
    ASSERT_TRUE(server().waitForHeldRequest());
    // The change is not saved yet, so leaving asks; giving it up leaves at once.
    ASSERT_TRUE(ScreenDriver::back()) << ScreenDriver::dump();
    finishAnimations();
    ASSERT_TRUE(ScreenDriver::tapAlertButton("放弃")) << ScreenDriver::dump();
    finishAnimations();
    ASSERT_EQ(root->navigationController()->topViewController(), root);
    // Only the save itself may keep the screen now.
    editor.reset();
    server().release();
    settle();
    finishAnimations();
    EXPECT_EQ(toastOnScreen(), refused ? "昵称已被占用" : "保存成功");
    EXPECT_EQ(RQASUserManager::defaultUserManager().currentUser()->nickname, refused ? "老用户" : "新的昵称呀");
    EXPECT_EQ(root->navigationController()->topViewController(), root) << "nothing more leaves";
    // The kit must still be presented: a late success that left the screen a second time would act
    // on the root.
    EXPECT_TRUE(host->presentedViewController());
    host->dismiss(false, nullptr);
    finishAnimations();
  }
}

// An unchanged or too short text leaves without a question and is dropped. For a valid change,
// "放弃" leaves without a request, while "保存" sends exactly one and then leaves.
TEST_F(NickNameTest, LeavingAsksOnlyForAValidUnsavedChange) {
  struct Case {
    std::string text;
    const char* answer;  // nullptr: no alert expected
    bool leaves;
    size_t requests;
  } cases[] = {{"老用户", nullptr, true, 0}, {"abc", nullptr, true, 0}, {"新的昵称", "放弃", true, 0},
               {"新的昵称", "保存", true, 1}};
  for (const auto& c : cases) {
    login();
    pushEditor();
    replaceText(c.text);
    size_t before = server().operationsOn("/sdkAccount/updateUserInfo").size();
    ASSERT_TRUE(ScreenDriver::back()) << ScreenDriver::dump();
    finishAnimations();
    if (c.answer) {
      auto alert = ScreenDriver::frontAlert();
      ASSERT_TRUE(alert) << c.text;
      EXPECT_EQ(alert->message, "昵称已修改，是否保存");
      ASSERT_TRUE(ScreenDriver::tapAlertButton(c.answer));
      settle();
      finishAnimations();
    } else {
      EXPECT_FALSE(ScreenDriver::frontAlert()) << c.text;
    }
    EXPECT_EQ(!onTop(), c.leaves) << c.text;
    EXPECT_EQ(server().operationsOn("/sdkAccount/updateUserInfo").size() - before, c.requests) << c.text;
    host->dismiss(false, nullptr);
    finishAnimations();
  }
}

// As the root of its own navigation, the editor has nothing below it to pop to. Leaving has to
// pass the same question and then dismiss the whole presentation.
TEST_F(NickNameTest, ARootEditorLeavesThroughItsOwnButton) {
  login();
  editor = RQASNickNameViewController::make();
  RQASBaseViewController::presentInNewNavigation(editor, host.get());
  finishAnimations();
  ASSERT_TRUE(visibleById("nav_back_button"));
  replaceText("新的昵称");
  ASSERT_TRUE(ScreenDriver::tapView(visibleById("nav_back_button")));
  finishAnimations();
  ASSERT_TRUE(ScreenDriver::frontAlert());
  ASSERT_TRUE(ScreenDriver::tapAlertButton("放弃"));
  finishAnimations();
  EXPECT_FALSE(host->presentedViewController());
}

// make() returns null without a current user, which is why the other tests log in first.
TEST_F(NickNameTest, NobodyLoggedInMakesNoScreen) { EXPECT_FALSE(RQASNickNameViewController::make()); }

}  // namespace
}  // namespace qf::accountkit::ui::test

/*
 * Checks the kit's small interface helpers and its keyboard adapter without a real keyboard or
 * real waiting. The first suite feeds tables of inputs to the free functions and the
 * self-translating controls and reads back what they return or hold. The second builds a screen
 * with one pushed view, two constraints and a background, posts keyboard notifications and
 * compares the numbers with those from before the keyboard. The adapter has to see its owner's
 * first layout before it moves anything, so the test that expects movement lays the window out
 * first.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "accountkit/ui/base/RQASHelpers.h"
#include "accountkit/ui/base/RQASKeyboardAdapter.h"
#include "accountkit/ui/base/RQASLocalizableButton.h"
#include "accountkit/ui/base/RQASLocalizableLabel.h"
#include "accountkit/ui/base/RQASLocalizableTextField.h"
#include "platform/runtime/Bundle.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ViewAnimation.h"
#include "tests/accountkit/ui/KitScreenFixture.h"

namespace qf::accountkit::ui::test {
namespace {

class HelpersTest : public KitScreenFixture {};

// The top byte must be ignored: 0xFF1F94DB and 0x1F94DB give the same opaque colour. Each lower
// byte is one channel, so 0xCC becomes 204.
TEST_F(HelpersTest, ColoursComeFromTheLow24Bits) {
  EXPECT_EQ(RQAS_colorWithRGBHex(0xCCCCCC), uikit::Color::rgb(204, 204, 204));
  EXPECT_EQ(RQAS_colorWithRGBHex(0xFF1F94DB), RQAS_colorWithRGBHex(0x1F94DB));
  EXPECT_EQ(RQAS_colorWithRGBHex(0x1F94DB).alpha, 1);
}

TEST_F(HelpersTest, ImagesAreLookedUpAppFirstThenInTheKitBundle) {
  // A bundle of our own, so the search order can be seen.
  auto root = sandboxRoot() / "resources";
  auto kit = root / "QuorLoginSDKResources";
  std::filesystem::create_directories(kit / "en.lproj");
  // One file for each ending the lookup has to try, and one without an ending. "both.png" also
  // goes into the Images folder below, so that a hit there proves the app's own picture wins over
  // the kit's.
  for (const char* file : {"plain", "t.tiff", "p.png", "j.jpg", "e.jpeg", "both.png"}) std::ofstream(kit / file) << "x";
  std::filesystem::create_directories(root / "Images");
  std::ofstream(root / "Images" / "both.png") << "x";
  platform::Bundle::main().setRoot(root);

  // `found` is the name the image must report, with the kit's folder in front when it came from
  // there, and null when nothing may be found. The "../" name would reach an existing file if it
  // were simply joined to the kit's folder, so its null shows that a name cannot climb out of it.
  struct Case {
    const char* name;
    const char* found;
  } cases[] = {{"both", "both"},
               {"plain", "QuorLoginSDKResources/plain"},
               {"t", "QuorLoginSDKResources/t.tiff"},
               {"p", "QuorLoginSDKResources/p.png"},
               {"j", "QuorLoginSDKResources/j.jpg"},
               {"e", "QuorLoginSDKResources/e.jpeg"},
               {"missing", nullptr},
               {"../QuorLoginSDKResources/plain", nullptr},
               {"", nullptr}};
  for (const auto& c : cases) {
    auto image = RQAS_imageNamed(c.name);
    if (!c.found) {
      EXPECT_FALSE(image) << c.name;
    } else {
      ASSERT_TRUE(image) << c.name;
      EXPECT_EQ(image->name(), c.found);
    }
  }
  auto solid = RQAS_imageWithColor(RQAS_colorWithRGBHex(0xF8F8F8), {2, 3});
  EXPECT_EQ(solid->size(), (uikit::Size{2, 3}));
  EXPECT_EQ(solid->scale(), 1);
}

TEST_F(HelpersTest, LocalisableControlsTranslateTheirOwnTexts) {
  // A key without a translation is shown as it stands, and an empty one stays empty.
  struct Case {
    const char* language;
    const char* key;
    const char* shown;
  } cases[] = {{"en-us", "正在加载中", "Loading"}, {"en-us", "no such key", "no such key"}, {"zh-hk", "确定", "確定"},
               {"en-us", "", ""}};
  for (const auto& c : cases) {
    startKit(c.language);
    RQASLocalizableLabel label;
    label.setText(c.key);
    label.awakeFromNib();
    EXPECT_EQ(label.text(), c.shown) << c.key;

    RQASLocalizableTextField field;
    field.placeholder = c.key;
    field.awakeFromNib();
    EXPECT_EQ(field.placeholder, c.shown);

    RQASLocalizableButton button;
    // A button holds a title for each state, so all four are set and read back; translating the
    // normal title alone would fail here.
    for (unsigned state : {uikit::Normal, uikit::Selected, uikit::Highlighted, uikit::Disabled}) button.setTitle(c.key, state);
    button.awakeFromNib();
    for (unsigned state : {uikit::Normal, uikit::Selected, uikit::Highlighted, uikit::Disabled})
      EXPECT_EQ(button.titleForState(state), c.shown) << state;
  }
}

TEST_F(HelpersTest, TheCaretFixLeavesSecureFieldsAloneAndTheRotationTurnsForever) {
  uikit::TextField field;
  field.setText("secret");
  field.secureTextEntry = true;
  // The text has to survive the call whether or not the field is secure, so both settings are
  // tried on the same field.
  RQAS_adaptCursor(field);
  EXPECT_EQ(field.text(), "secret");
  field.secureTextEntry = false;
  RQAS_adaptCursor(field);
  EXPECT_EQ(field.text(), "secret");

  uikit::View icon;
  RQAS_infiniteRotateWithDuration(icon, 2.0);
  auto* turn = icon.layer()->animationForKey("rotate");
  ASSERT_TRUE(turn);
  EXPECT_EQ(turn->keyPath, "transform.rotation");
  EXPECT_EQ(turn->duration, 2.0);
  // An infinite repeat count together with removedOnCompletion being false keeps the turn on the
  // layer; a finite count would let the icon stop.
  EXPECT_TRUE(std::isinf(turn->repeatCount));
  EXPECT_FALSE(turn->removedOnCompletion);
  EXPECT_EQ(turn->timingFunction, "linear");
}

struct AdapterScreen : RQASBaseViewController {
  std::string className() const override { return "AdapterScreen"; }
};

class KeyboardAdapterTest : public KitScreenFixture {
 protected:
  // The numbers used below come from here: the panel's centre lies at 300 + 100 / 2 = 350, the
  // animated constraint starts at 10 and the late one at 50. The adapter gets its views and
  // constraints first and its owner last, as its recording waits for that owner's layout.
  void SetUp() override {
    KitScreenFixture::SetUp();
    screen = RQASBaseViewController::presentViewControllerFrom<AdapterScreen>(host.get());
    finishAnimations();
    panel = std::make_shared<uikit::View>(uikit::Rect{0, 300, 375, 100});
    screen->view()->addSubview(panel);
    anchor = std::make_shared<uikit::View>(uikit::Rect{0, 500, 375, 50});
    screen->view()->addSubview(anchor);
    animated = anchor->pin(uikit::LayoutAttribute::Bottom, screen->view(), uikit::LayoutAttribute::Bottom, 10);
    later = uikit::LayoutConstraint::size(anchor, uikit::LayoutAttribute::Height, 50);
    later->activate();
    bg = std::make_shared<uikit::View>();
    bg->backgroundColor = uikit::Color{1, 1, 1, 1};
    adapter = RQASKeyboardAdapter::make();
    adapter->viewsToPush = {panel};
    adapter->constaraintToPush = {animated};
    adapter->constraintToPushNoAnimation = {later};
    adapter->textBG = bg;
    adapter->textBGDestColor = uikit::Color{0, 0, 0, 1};
    adapter->awakeFromNib();
    adapter->setOwner(screen);
  }
  // Posts what the system would post: the end frame's top is 667 minus the height, so 216 gives a
  // keyboard from 451 down to the screen's bottom.
  void keyboard(const char* name, double height) {
    platform::NotificationCenter::defaultCenter().post(
        name, {}, {{"frameBegin", {0, 667, 375, height}}, {"frameEnd", {0, 667 - height, 375, height}}, {"duration", 0.25}, {"curve", 7}});
  }
  std::shared_ptr<RQASBaseViewController> screen;
  std::shared_ptr<uikit::View> panel, anchor, bg;
  std::shared_ptr<uikit::LayoutConstraint> animated, later;
  std::shared_ptr<RQASKeyboardAdapter> adapter;
};

TEST_F(KeyboardAdapterTest, NothingMovesBeforeTheOwnersFirstLayout) {
  auto other = std::make_shared<AdapterScreen>();
  // This layout notification comes from another screen, so the adapter must not take it for its
  // owner's. With nothing recorded, the keyboard below leaves the panel at 350 and the constraint
  // at 10.
  platform::NotificationCenter::defaultCenter().post(kRQASViewDidLayoutSubviewsNotification, other, nullptr, other.get());
  EXPECT_FALSE(adapter->hasRecordedPositions());
  keyboard(uikit::Keyboard::kWillShow, 216);
  EXPECT_EQ(panel->center().y, 350);
  EXPECT_EQ(animated->constant(), 10);
}

TEST_F(KeyboardAdapterTest, RepeatedShowsDoNotAddUpAndAHideRestoresTheRecordedState) {
  // This layout makes the owner announce itself, and the adapter records the resting positions.
  // Without it the shows below would move nothing.
  window->layoutIfNeeded();
  ASSERT_TRUE(adapter->hasRecordedPositions());
  // The second show replaces the first: the panel stands at 350 - 252 = 98, not at 350 - 216 -
  // 252. Hiding with 216 after a show of 252 still restores everything, so the way back comes from
  // the record and not from the hide's height. The second round shows that the record survives a
  // full cycle.
  for (double hideHeight : {216.0, 252.0}) {
    keyboard(uikit::Keyboard::kWillShow, 216);
    keyboard(uikit::Keyboard::kWillShow, 252);
    EXPECT_EQ(panel->center().y, 350 - 252);
    EXPECT_EQ(animated->constant(), 10 + 252);
    EXPECT_EQ(later->constant(), 50) << "changes at the animation's end";
    EXPECT_EQ(bg->backgroundColor, (uikit::Color{0, 0, 0, 1}));
    // Just past the notification's duration of 0.25, so that the constraint without animation has
    // received its new constant.
    advance(0.26);
    EXPECT_EQ(later->constant(), 50 + 252);

    keyboard(uikit::Keyboard::kWillHide, hideHeight);
    advance(0.26);
    EXPECT_EQ(panel->center().y, 350);
    EXPECT_EQ(animated->constant(), 10);
    EXPECT_EQ(later->constant(), 50);
    EXPECT_EQ(bg->backgroundColor, (uikit::Color{1, 1, 1, 1}));
  }
  EXPECT_EQ(uikit::ViewAnimation::records().back().duration, 0.25);
}

TEST_F(KeyboardAdapterTest, TheOwnerKeepsTheAdapterAlive) {
  std::weak_ptr<RQASKeyboardAdapter> weak = adapter;
  adapter.reset();
  EXPECT_FALSE(weak.expired());
  // The owner holds the last reference once the fixture's is gone. The pointer from lock() lives
  // until this statement ends, so the adapter can finish the call and is destroyed before the next
  // line.
  weak.lock()->setOwner(nullptr);
  EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace qf::accountkit::ui::test

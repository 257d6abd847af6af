/*
 * Shows the emoji keyboard on a page of a chosen screen size and checks how its keys are spread
 * over pages, what each tap reports and how it copes with a bad image table. Cases pick the screen
 * with useScreen() before showKeyboard(), since the layout follows the screen width. The device
 * screen, the bundle root and the registered images are shared by the whole process, so SetUp()
 * saves the first two and TearDown() puts them back and clears the images. The damaged table cases
 * work in a bundle folder inside the sandbox.
 */
#include "web/chat/ZQREmojiView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/runtime/Bundle.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/support/runtime/RuntimeFixture.h"
#include "web/chat/ZQREmojiBtn.h"
#include "web/chat/ZQRExpressionTable.h"

namespace qf::web::chat {
namespace {

using uikit::driver::ScreenDriver;

class ZQREmojiViewTest : public qf::testing::RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    uikit::Application::reset();
    savedScreen = platform::Device::current().screen;
    savedRoot = platform::Bundle::main().root();
  }
  void TearDown() override {
    platform::Bundle::main().setRoot(savedRoot);
    uikit::Image::clearRegistered();
    platform::Device::current().screen = savedScreen;
    window.reset();
    uikit::Application::reset();
    RuntimeFixture::TearDown();
  }
  void useScreen(double width) {
    // The height follows from the width: 568 for 320, 667 for 375, and 736 for anything else,
    // which the cases use for 414.
    platform::Device::current().screen = {width, width == 320 ? 568.0 : (width == 375 ? 667.0 : 736.0), 2};
  }
  // The keyboard on a page of the whole screen, as the chat shows it.
  std::shared_ptr<ZQREmojiView> showKeyboard(uikit::Rect frame = {}) {
    auto page = std::make_shared<uikit::ViewController>();
    // Assigning the member drops the window of an earlier call, so a loop that shows several
    // keyboards keeps only the newest one on screen.
    window = std::make_shared<uikit::Window>(uikit::Screen::bounds());
    window->setRootViewController(page);
    window->makeKeyAndVisible();
    auto keyboard = ZQREmojiView::initWithFrame(frame);
    page->view()->addSubview(keyboard);
    window->layoutIfNeeded();
    return keyboard;
  }
  // Gives the positions in keys(), not the keys, so that a case can check where each page ends.
  static std::vector<size_t> deleteSlots(const ZQREmojiView& keyboard) {
    std::vector<size_t> out;
    for (size_t i = 0; i < keyboard.keys().size(); ++i)
      if (keyboard.keys()[i]->tag == ZQREmojiView::kDeleteTag) out.push_back(i);
    return out;
  }

  platform::Device::Screen savedScreen;
  std::filesystem::path savedRoot;
  std::shared_ptr<uikit::Window> window;
};

TEST_F(ZQREmojiViewTest, KeysFillPagesByScreenWidthWithADeleteKeyClosingEachPage) {
  // A page holds three rows and its last slot is the delete key. With 8 columns that is 24 slots,
  // so the delete keys sit at 23, 47 and 71, and the 6 codes left of 75 put the last one at 78.
  // With 9 columns the pages end at 26 and 53, and the last delete key follows the codes at 77.
  struct Case {
    double width;
    int columns;
    int pages;
    std::vector<size_t> deletes;
  } cases[] = {
      {320, 8, 4, {23, 47, 71, 78}},
      {375, 9, 3, {26, 53, 77}},
      {414, 10, 3, {29, 59, 77}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    useScreen(c.width);
    // The frame passed in is deliberately wrong: the keyboard must take the full screen width and
    // its own place near the bottom. On a height of 667 that is y = 667 - 259 = 408, with a height
    // of 195.
    auto keyboard = showKeyboard({5, 5, 10, 10});
    const double height = uikit::Screen::height();
    EXPECT_EQ(keyboard->frame(), (uikit::Rect{0, height - 259, c.width, 195}));
    EXPECT_EQ(keyboard->pageNumber(), c.pages);
    EXPECT_EQ(keyboard->keyArea()->contentSize(), (uikit::Size{c.pages * c.width, 135}));
    EXPECT_EQ(deleteSlots(*keyboard), c.deletes);
    // A multiset also notices a code that appears twice, and leaving out the delete keys makes the
    // rest comparable with the table's codes, whatever their order.
    std::multiset<std::string> codes;
    for (const auto& key : keyboard->keys())
      if (key->tag != ZQREmojiView::kDeleteTag) codes.insert(key->emojiCode());
    EXPECT_EQ(codes, std::multiset<std::string>(ZQRExpressionTable::codes().begin(), ZQRExpressionTable::codes().end()));
    // The columns share the width less 20: 300 / 8 = 37.5 on the narrowest screen. Keys are
    // square, so the same number is their height.
    const double side = (c.width - 20) / c.columns;
    // The first key of the second row of the first page, and the first key
    // of the second page.
    EXPECT_EQ(keyboard->keys()[c.columns]->frame(), (uikit::Rect{12, 50, side, side}));
    // Index 3 * columns is the first slot after a full page. On a width of 375 that is key 27 at x
    // = 12 + 375 = 387, back on the top row.
    EXPECT_EQ(keyboard->keys()[3 * c.columns]->frame(), (uikit::Rect{12 + c.width, 5, side, side}));
    const auto& last = keyboard->keys().back();
    EXPECT_EQ(last->emojiCode(), "close");
    EXPECT_EQ(last->currentImage() ? last->currentImage()->name() : "", "close");
  }
  useScreen(375);
  auto keyboard = showKeyboard();
  const double s = 355.0 / 9;
  // Key 10 is the second key of the second row when there are 9 columns, which checks the step
  // across as well as the step down.
  EXPECT_EQ(keyboard->keys()[10]->frame(), (uikit::Rect{12 + s, 50, s, s}));
}

TEST_F(ZQREmojiViewTest, KeysShowTheTableImageAndReportTheirCodes) {
  useScreen(375);
  auto keyboard = showKeyboard();
  std::vector<std::string> reported;
  // No handler yet: a tap reports nothing and does not fail.
  ASSERT_TRUE(ScreenDriver::tapView(keyboard->keys()[0]));
  keyboard->btnClickGetEmojiCode([&](const std::string& code) { reported.push_back(code); });
  const auto& first = keyboard->keys()[0];
  ASSERT_TRUE(first->currentImage());
  EXPECT_EQ(first->currentImage()->name(), "OriginalExpression.bundle/Expression_1");
  EXPECT_EQ(first->imageEdgeInsets, (uikit::EdgeInsets{5, 5, 5, 5}));
  ASSERT_TRUE(ScreenDriver::tapView(first));
  // On this width slot 26 is the delete key closing the first page, and it reports "close" instead
  // of a code.
  ASSERT_TRUE(ScreenDriver::tapView(keyboard->keys()[26]));
  ASSERT_TRUE(ScreenDriver::tap("发送"));
  EXPECT_EQ(reported, (std::vector<std::string>{"[微笑]", "close", "send"}));
  EXPECT_EQ(keyboard->sendKey()->frame(), (uikit::Rect{375 - 54, 155, 54, 40}));
  EXPECT_EQ(keyboard->sendKey()->titleColorForState(uikit::Normal), uikit::Color::rgb(143, 143, 143));
}

TEST_F(ZQREmojiViewTest, ASwipeMovesThePageIndicator) {
  useScreen(375);
  auto keyboard = showKeyboard();
  EXPECT_EQ(keyboard->pageControl()->frame(), (uikit::Rect{0, 135, 375, 20}));
  EXPECT_FALSE(keyboard->pageControl()->userInteractionEnabled);
  EXPECT_NE(ScreenDriver::dump().find("<PageControl> (0,135,375,20) page=1/3"), std::string::npos) << ScreenDriver::dump();
  // The finger moves 260 to the left, which is enough to turn one page of 375. currentPage counts
  // from 0, while the dump counts from 1, hence 1 here and 2/3 below.
  ASSERT_TRUE(uikit::TouchInjector::drag(keyboard, {300, 60}, {40, 60}));
  loop().advance(1);
  EXPECT_EQ(keyboard->keyArea()->contentOffset().x, 375);
  EXPECT_EQ(keyboard->pageControl()->currentPage, 1);
  EXPECT_NE(ScreenDriver::dump().find("page=2/3"), std::string::npos);
}

TEST_F(ZQREmojiViewTest, AMissingOrDamagedTableLeavesKeysWithoutImagesThatStillReport) {
  const auto dir = sandboxRoot() / "bundle";
  std::filesystem::create_directories(dir / "Attachments");
  platform::Bundle::main().setRoot(dir);
  useScreen(375);
  // The empty entry writes no file and stands for a missing table. It has to come first, because a
  // file written by a later round stays in the folder.
  for (const char* table : {"", "<plist><array><string>x</string></array></plist>", "not xml <<<",
                            "<plist><dict><key>[微笑]</key></dict></plist>"}) {
    SCOPED_TRACE(table);
    if (*table) {
      // The stream is a temporary, so the file is closed at the end of this statement, before the
      // keyboard reads it.
      std::ofstream(dir / "Attachments/Expression.plist") << table;
    }
    auto keyboard = showKeyboard();
    std::string reported;
    keyboard->btnClickGetEmojiCode([&](const std::string& code) { reported = code; });
    EXPECT_FALSE(keyboard->keys()[0]->currentImage());
    ASSERT_TRUE(ScreenDriver::tapView(keyboard->keys()[0]));
    EXPECT_EQ(reported, "[微笑]");
  }
  // A table naming only some codes: the others get keys without images.
  std::ofstream(dir / "Attachments/Expression.plist")
      << "<plist><dict><key>[撇嘴]</key><string>E2</string></dict></plist>";
  // The table gives only "E2" and the keyboard looks it up under "OriginalExpression.bundle/", so
  // the image is registered with that prefix.
  uikit::Image::registerNamed("OriginalExpression.bundle/E2", uikit::Image::solid(uikit::Color::white(), {4, 4}));
  auto keyboard = showKeyboard();
  EXPECT_FALSE(keyboard->keys()[0]->currentImage());
  ASSERT_TRUE(keyboard->keys()[1]->currentImage());
  EXPECT_EQ(keyboard->keys()[1]->currentImage()->name(), "OriginalExpression.bundle/E2");
}

TEST_F(ZQREmojiViewTest, ATableThatDeclaresEntitiesIsRefusedWithOneWarning) {
  // Nested entities expand a kilobyte into a gigabyte; the table is refused
  // whole, as the other bundle lists are.
  const auto dir = sandboxRoot() / "bundle";
  std::filesystem::create_directories(dir / "Attachments");
  std::filesystem::copy_file(std::filesystem::path(QORFINITY_SOURCE_DIR) / "tests/fixtures/plist/nested-entities.plist",
                             dir / "Attachments/Expression.plist",
                             std::filesystem::copy_options::overwrite_existing);
  platform::Bundle::main().setRoot(dir);
  // Earlier reports are dropped so that the count below covers only the two loads of this case.
  platform::Runtime::clearReports();
  EXPECT_TRUE(ZQRExpressionTable::load().empty());
  EXPECT_TRUE(ZQRExpressionTable::load().empty()) << "read once while the file stays";
  size_t refusals = 0;
  for (const auto& report : platform::Runtime::reports())
    refusals += report.message.find("Expression.plist refused: it declares entities") != std::string::npos;
  EXPECT_EQ(refusals, 1u);
  useScreen(375);
  auto keyboard = showKeyboard();
  EXPECT_FALSE(keyboard->keys()[0]->currentImage());
}

}  // namespace
}  // namespace qf::web::chat

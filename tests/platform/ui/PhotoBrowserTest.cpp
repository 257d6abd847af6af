/*
 * Checks a full-screen photo browser that asks a data source for its photos and tells it which
 * page is shown and when the user is done. The fixture shows a page in a window, each test
 * presents a browser over it, and taps and drags then go through the screen as a user's would.
 * Time moves only when a test advances the main run loop, which is how the tests step to just
 * before and just after the controls hide.
 */
#include "platform/ui/PhotoBrowser.h"

#include <gtest/gtest.h>

#include "platform/runtime/RunLoop.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/platform/ui/UiFixture.h"

namespace qf::uikit::test {
namespace {

using driver::ScreenDriver;

// Photos by index; a missing one is none. Counts what the browser told it.
struct PhotoList : PhotoBrowser::DataSource {
  std::vector<std::shared_ptr<Image>> photos;
  // Keeps the order and any repeats, so a page announced twice or skipped shows up in a
  // comparison.
  std::vector<size_t> displayed;
  int finishes = 0;
  bool dismissItself = false;
  size_t numberOfPhotosInPhotoBrowser(PhotoBrowser&) override { return photos.size(); }
  std::shared_ptr<Image> photoAtIndex(PhotoBrowser&, size_t index) override {
    return index < photos.size() ? photos[index] : nullptr;
  }
  void didDisplayPhotoAtIndex(PhotoBrowser&, size_t index) override { displayed.push_back(index); }
  void photoBrowserDidFinishModalPresentation(PhotoBrowser& browser) override {
    ++finishes;
    // The base implementation is what dismisses the browser. With the flag off the source only
    // counts the call, and the browser stays up.
    if (dismissItself) PhotoBrowser::DataSource::photoBrowserDidFinishModalPresentation(browser);
  }
};

class PhotoBrowserTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    page = std::make_shared<ViewController>();
    window = showWindow(page);
    list = std::make_shared<PhotoList>();
    // Each photo is an object of its own, which lets a test match pages to photos by pointer.
    for (int i = 0; i < 3; ++i) list->photos.push_back(Image::solid(Color::rgb(10 * i, 0, 0), {30, 40}));
  }
  void TearDown() override {
    // Members are destroyed only with the fixture object, after TearDown, so they are released by
    // hand to go before the base fixture is torn down.
    browser.reset();
    window.reset();
    page.reset();
    UiFixture::TearDown();
  }
  void present() {
    page->present(browser, false);
    // Runs what is already due without moving the clock, so a hide delay above zero hasn't begun
    // to run down when present returns.
    platform::RunLoop::main().advance(0);
  }
  bool onScreen(const std::shared_ptr<View>& view) const {
    for (const auto& v : ScreenDriver::visibleViews())
      if (v == view) return true;
    return false;
  }

  std::shared_ptr<ViewController> page;
  std::shared_ptr<Window> window;
  std::shared_ptr<PhotoList> list;
  std::shared_ptr<PhotoBrowser> browser;
};

TEST_F(PhotoBrowserTest, ShowsThePhotosOfItsSourceAndPagesWithTheArrows) {
  browser = std::make_shared<PhotoBrowser>(list);
  // Keeps the arrows from hiding, so they can be tapped for as long as the test runs.
  browser->alwaysShowControls = true;
  present();
  ASSERT_EQ(browser->pages().size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(browser->pages()[i]->image(), list->photos[i]);
  EXPECT_TRUE(onScreen(browser->pages()[0]));
  EXPECT_FALSE(onScreen(browser->pages()[1]));
  EXPECT_FALSE(ScreenDriver::findByText("1 / 3").empty()) << ScreenDriver::dump();

  ASSERT_TRUE(ScreenDriver::tap(PhotoBrowser::kNextTitle));
  ASSERT_TRUE(ScreenDriver::tap(PhotoBrowser::kNextTitle));
  EXPECT_EQ(browser->currentIndex(), 2u);
  EXPECT_TRUE(onScreen(browser->pages()[2]));
  EXPECT_FALSE(ScreenDriver::tap(PhotoBrowser::kNextTitle)) << "no page after the last";
  ASSERT_TRUE(ScreenDriver::tap(PhotoBrowser::kPreviousTitle));
  EXPECT_EQ(browser->currentIndex(), 1u);
  // The first page is announced on presentation, without any tap, and each arrow tap adds one
  // entry.
  EXPECT_EQ(list->displayed, (std::vector<size_t>{0, 1, 2, 1}));

  // A swipe goes a page too.
  ASSERT_TRUE(TouchInjector::drag(browser->view(), {250, 200}, {50, 200}));
  platform::RunLoop::main().advance(1);
  EXPECT_EQ(browser->currentIndex(), 2u);
}

TEST_F(PhotoBrowserTest, ArrowsAndControlsFollowTheirSwitches) {
  // The last two fields are the expectations: whether the arrows appear at all, and whether the
  // controls are still there once the delay is over.
  struct Case {
    const char* name;
    size_t photos;
    bool arrows;
    bool always;
    double delay;
    bool arrowsShown;
    bool controlsAfterDelay;
  };
  const Case cases[] = {
      {"arrows, hidden after 5 s", 3, true, false, 5, true, false},
      {"arrows off", 3, false, false, 5, false, false},
      {"one photo needs no arrows", 1, true, false, 5, false, false},
      {"always shown", 3, true, true, 5, true, true},
      {"hidden at once", 3, true, false, 0, true, false},
      {"always shown wins over no delay", 3, true, true, 0, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Growing back to three after the one-photo row fills the list with null photos. That does no
    // harm here, since the arrows depend on the number of pages.
    list->photos.resize(c.photos);
    browser = std::make_shared<PhotoBrowser>(list);
    browser->displayNavArrows = c.arrows;
    browser->alwaysShowControls = c.always;
    browser->delayToHideElements = c.delay;
    present();
    // With no delay the controls may already be gone when present returns, so the check before
    // hiding applies only to positive delays.
    if (c.delay > 0) {
      EXPECT_TRUE(onScreen(browser->doneButton()));
      EXPECT_EQ(onScreen(browser->nextButton()), c.arrowsShown);
      platform::RunLoop::main().advance(c.delay - 0.1);
      EXPECT_TRUE(onScreen(browser->doneButton())) << "still before the delay";
    }
    // For a delay of 5 the clock goes to 4.9 and then to 5.1, so the two checks fall on either
    // side of the moment of hiding.
    platform::RunLoop::main().advance(0.2);
    EXPECT_EQ(onScreen(browser->doneButton()), c.controlsAfterDelay);
    EXPECT_EQ(onScreen(browser->nextButton()), c.controlsAfterDelay && c.arrowsShown);
    // The browser is taken down so that the page is free to present the next row's.
    page->dismiss(false);
    platform::RunLoop::main().advance(0);
  }
}

TEST_F(PhotoBrowserTest, DoneAsksTheSourceWhichMayLeaveItToTheBrowser) {
  for (bool itself : {false, true}) {
    list->dismissItself = itself;
    list->finishes = 0;
    browser = std::make_shared<PhotoBrowser>(list);
    browser->alwaysShowControls = true;
    present();
    ASSERT_TRUE(ScreenDriver::tapView(browser->doneButton()));
    platform::RunLoop::main().advance(1);
    EXPECT_EQ(list->finishes, 1);
    // The browser must be gone exactly when the source passed the call on to the base
    // implementation.
    EXPECT_EQ(page->presentedViewController() == nullptr, itself);
    // When the source only counted the call, the browser is still up and has to be closed before
    // the next round.
    page->dismiss(false);
    platform::RunLoop::main().advance(0);
  }
  // A source that went away: the browser closes itself.
  browser = std::make_shared<PhotoBrowser>(list);
  browser->alwaysShowControls = true;
  present();
  list.reset();
  ASSERT_TRUE(ScreenDriver::tapView(browser->doneButton()));
  platform::RunLoop::main().advance(1);
  EXPECT_EQ(page->presentedViewController(), nullptr);
}

TEST_F(PhotoBrowserTest, AMissingPhotoLeavesAnEmptyPage) {
  list->photos[1] = nullptr;
  browser = std::make_shared<PhotoBrowser>(list);
  present();
  ASSERT_EQ(browser->pages().size(), 3u);
  // The null photo still counts, so it keeps its place and the later photos keep their indexes.
  EXPECT_EQ(browser->pages()[1]->image(), nullptr);
  list->photos.clear();
  browser->reloadData();
  EXPECT_TRUE(browser->pages().empty());
  // With no pages left the index falls back to 0, so 0 doesn't prove that a page exists.
  EXPECT_EQ(browser->currentIndex(), 0u);
}

}  // namespace
}  // namespace qf::uikit::test

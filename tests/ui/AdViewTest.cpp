/*
 * Checks a carousel that shows a list of images through three pages: the middle one is in view,
 * and after a move the images are reassigned and the offset returns to the middle. Tests put an
 * AdView on a 375-point wide page, drive it with advance and nextTick or with injected touches,
 * and then read page images, index, timer and page control. Images come from the names registered
 * in SetUp or from a recording loader that answers when a test calls deliver.
 */
#include <gtest/gtest.h>

#include "model/ZQRModelMap.h"
#include "platform/ui/ImageLoader.h"
#include "tests/support/ui/RecordingImageLoader.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/ui/UiComponentsFixture.h"
#include "ui/AdView.h"

namespace qf::ui {
namespace {

using uikit::driver::ScreenDriver;

// A model whose two fields are looked up by the property names "pic" and "title" that tests pass
// to AdView. The override calls the base describe first, so inherited fields are mapped before
// these two.
class Banner : public model::ZQRNetworkModel {
 public:
  std::string pic;
  std::string title;

 protected:
  void describe(model::ZQRModelMap& map) override {
    ZQRNetworkModel::describe(map);
    map.beginClass();
    map.field("pic", pic);
    map.field("title", title);
  }
};

std::shared_ptr<model::ZQRNetworkModel> banner(std::string pic, std::string title) {
  auto b = std::make_shared<Banner>();
  b->pic = std::move(pic);
  b->title = std::move(title);
  return b;
}

class AdViewTest : public test::UiComponentsFixture {
 protected:
  void SetUp() override {
    UiComponentsFixture::SetUp();
    loader = std::make_shared<uikit::RecordingImageLoader>();
    uikit::ImageLoader::setShared(loader);
    // The bitmaps are alike; the name each image carries is what lets pages() tell them apart.
    for (const char* name : {"A", "B", "C", "wait"})
      uikit::Image::registerNamed(name, uikit::Image::fromBitmap(uikit::Bitmap(2, 2), 1, name));
  }
  void TearDown() override {
    uikit::Image::clearRegistered();
    // A new loader takes over, so requests recorded by this test are not seen by the next one.
    uikit::ImageLoader::setShared(std::make_shared<uikit::RecordingImageLoader>());
    UiComponentsFixture::TearDown();
  }
  std::shared_ptr<AdView> local(std::vector<std::string> names, unsigned style = AdView::kPageControlCenter) {
    auto ad = AdView::adScrollViewWithFrameLocal({0, 64, 375, 150}, names, style);
    // The view has to be on the page for its timer to run, so a test that needs a detached view
    // must remove it again.
    page->view()->addSubview(ad);
    return ad;
  }
  // What the three pages show, left | centre | right.
  static std::string pages(const AdView& ad) {
    auto name = [](const uikit::ImageView& v) { return v.image() ? v.image()->name() : std::string("-"); };
    return name(*ad.leftImageView()) + "|" + name(*ad.centerImageView()) + "|" + name(*ad.rightImageView());
  }
  // One automatic advance: the timer, then the end of the scroll animation.
  void nextTick(double seconds = 3) { advance(seconds + uikit::ScrollView::kScrollAnimationDuration + 0.01); }
  // A finger swipe across the carousel; forward runs right to left.
  static bool swipe(const std::shared_ptr<AdView>& ad, bool forward) {
    // The finger travels 240 of 375 points, more than half a page, so the carousel settles on the
    // neighbouring image.
    return forward ? uikit::TouchInjector::drag(ad, {300, 75}, {60, 75}) : uikit::TouchInjector::drag(ad, {60, 75}, {300, 75});
  }
  std::shared_ptr<uikit::RecordingImageLoader> loader;
};

// With n images and index i in the centre, the left page holds (i + n - 1) % n and the right one
// (i + 1) % n. For three images at index 0 that is 2, 0, 1, or "C|A|B"; for two, both sides hold
// the same image, "B|A|B".
TEST_F(AdViewTest, ThreePagesWalkRoundTheImages) {
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> forward;  // after 0, 1, 2 steps
    std::string back;                  // one step back from the first image
  } cases[] = {
      {{"A"}, {"A|A|A", "A|A|A"}, "A|A|A"},
      {{"A", "B"}, {"B|A|B", "A|B|A", "B|A|B"}, "A|B|A"},
      {{"A", "B", "C"}, {"C|A|B", "A|B|C", "B|C|A"}, "B|C|A"},
  };
  for (const auto& k : cases) {
    auto ad = local(k.names);
    // Three pages of 375 points make 1125 however many images there are.
    EXPECT_EQ(ad->adScrollView()->contentSize(), (uikit::Size{1125, 150}));
    EXPECT_EQ(ad->adScrollView()->contentOffset(), (uikit::Point{375, 0}));
    for (size_t step = 0; step < k.forward.size(); ++step) {
      EXPECT_EQ(pages(*ad), k.forward[step]) << k.names.size() << " step " << step;
      // The offset is back at the middle after every step, which leaves a page free on both sides
      // for the next move.
      EXPECT_EQ(ad->adScrollView()->contentOffset().x, 375);
      nextTick();
    }
    ad->removeFromSuperview();
    // A second view starts again at the first image, so the backward step does not depend on the
    // forward ones.
    auto fresh = local(k.names);
    swipe(fresh, false);
    EXPECT_EQ(pages(*fresh), k.back) << k.names.size();
    // A single image has no page control to ask. With three images the step back goes from 0 to 2.
    if (k.names.size() > 1) {
      EXPECT_EQ(fresh->pageControl()->currentPage, static_cast<int>(k.names.size()) - 1);
    }
    fresh->removeFromSuperview();
  }
}

TEST_F(AdViewTest, OneImageNeitherScrollsNorAdvances) {
  auto ad = local({"A"});
  EXPECT_FALSE(ad->pageControl());
  EXPECT_FALSE(ad->moveTimer());
  EXPECT_FALSE(ad->adScrollView()->scrollEnabled);
  std::vector<size_t> taps;
  // The entry arrives as JSON holding the image name. The taps list is compared afterwards because
  // the check inside would pass unnoticed if the callback never ran.
  ad->callBack = [&](size_t index, const nlohmann::json& entry) {
    taps.push_back(index);
    EXPECT_EQ(entry, "A");
  };
  ASSERT_TRUE(ScreenDriver::tapView(ad->centerImageView()).ok);
  EXPECT_EQ(taps, std::vector<size_t>{0});
}

// Three pages give a control 60 wide, 20 for each dot. Style 1 puts it at x 0, style 2 at (375 -
// 60) / 2 = 157.5 and style 3 at 375 - 60 = 315. Its y is 150 - 20 = 130, except for style 3,
// which sits one control height higher at 110. Style 9 gives the same frame as 3, and 0 gives no
// control.
TEST_F(AdViewTest, PageControlSitsWhereTheStyleSays) {
  struct Case {
    unsigned style;
    uikit::Rect frame;
  } cases[] = {{1, {0, 130, 60, 20}}, {2, {157.5, 130, 60, 20}}, {3, {315, 110, 60, 20}}, {9, {315, 110, 60, 20}}};
  for (const auto& k : cases) {
    auto ad = local({"A", "B", "C"}, k.style);
    ASSERT_TRUE(ad->pageControl()) << k.style;
    EXPECT_EQ(ad->pageControl()->frame(), k.frame) << k.style;
    EXPECT_EQ(ad->pageControl()->numberOfPages, 3);
    EXPECT_FALSE(ad->pageControl()->userInteractionEnabled);
    ad->removeFromSuperview();
  }
  EXPECT_EQ((uikit::Rect{157.5, 130, 60, 20}).center(), (uikit::Point{187.5, 140}));
  auto none = local({"A", "B", "C"}, 0);
  EXPECT_FALSE(none->pageControl());
  // A new image list rebuilds the control for the new count.
  auto ad = local({"A", "B", "C"}, 1);
  ad->setImageLinkURL({"A", "B"});
  EXPECT_EQ(ad->pageControl()->numberOfPages, 2);
  EXPECT_EQ(ad->pageControl()->frame(), (uikit::Rect{0, 130, 40, 20}));
  EXPECT_EQ(pages(*ad), "B|A|B");
}

TEST_F(AdViewTest, AdvancesEveryThreeSecondsAndWaitsAfterASwipe) {
  auto ad = local({"A", "B", "C"});
  advance(2.9);
  EXPECT_EQ(ad->centerImageIndex(), 0u);
  // Completes the 3 seconds begun above, then lets the slide settle.
  nextTick(0.1);
  EXPECT_EQ(ad->centerImageIndex(), 1u);
  // The dump counts pages from 1, so index 1 reads as page 2 of 3.
  EXPECT_NE(ScreenDriver::dump().find("page=2/3"), std::string::npos);

  // A swipe that settles at t puts the next advance at t + 3.
  advance(1);  // t = 4
  ASSERT_TRUE(swipe(ad, true));
  EXPECT_EQ(ad->centerImageIndex(), 2u);
  // Had the swipe not restarted the timer, the earlier schedule would have advanced the page
  // within this wait.
  advance(2.9);
  EXPECT_EQ(ad->centerImageIndex(), 2u);
  nextTick(0.1);
  EXPECT_EQ(ad->centerImageIndex(), 0u);

  // A finger held on the carousel pauses it.
  ASSERT_TRUE(uikit::TouchInjector::began(ad, uikit::Point{300, 75}));
  ASSERT_TRUE(uikit::TouchInjector::moved(ad, {250, 75}));
  // The timer is removed as soon as the drag begins, so the 10 seconds that follow pass without an
  // advance.
  EXPECT_FALSE(ad->moveTimer());
  advance(10);
  EXPECT_EQ(ad->centerImageIndex(), 0u);
  // The finger goes back to where it started, so letting go leaves the same image in the centre
  // and the index below shows the timer's work alone.
  ASSERT_TRUE(uikit::TouchInjector::moved(ad, {300, 75}));
  ASSERT_TRUE(uikit::TouchInjector::ended(ad, uikit::Point{300, 75}));
  EXPECT_TRUE(ad->moveTimer());
  nextTick();
  EXPECT_EQ(ad->centerImageIndex(), 1u);
}

// The drag's own end restarts the timer; here the page changes only later,
// when the slide the finger caught settles, and the next advance counts from
// that settle.
TEST_F(AdViewTest, ASlideCaughtByAFingerWaitsAFullPeriodFromWhereItSettles) {
  auto ad = local({"A", "B", "C"});
  // Sets the zero from which at() counts further down.
  mark();
  advance(3);  // the automatic advance starts its slide
  ASSERT_TRUE(uikit::TouchInjector::began(ad, uikit::Point{300, 75}));
  ASSERT_TRUE(uikit::TouchInjector::moved(ad, {250, 75}));
  ASSERT_TRUE(uikit::TouchInjector::moved(ad, {300, 75}));
  advance(0.1);
  ASSERT_TRUE(uikit::TouchInjector::ended(ad, uikit::Point{300, 75}));  // let go at 3.1, on the page it slid to
  // The slide begun at 3 is still under way, and the index changes only when it settles.
  EXPECT_EQ(ad->centerImageIndex(), 0u);
  advance(0.21);
  EXPECT_EQ(ad->centerImageIndex(), 1u) << "the slide settled at 3.3";
  EXPECT_NE(ScreenDriver::dump().find("page=2/3"), std::string::npos);
  // Counted from the drag's end, the next slide would start at 6.1 and settle at 6.4.
  advance(3.19);
  // The waits add up to 3 + 0.1 + 0.21 + 3.19 = 6.50. That lies between 6.4 and 6.6, the two
  // possible settling times, so an unchanged index here rules out the earlier one.
  EXPECT_EQ(at(), "6.50");
  EXPECT_EQ(ad->centerImageIndex(), 1u);
  advance(0.11);
  EXPECT_EQ(ad->centerImageIndex(), 2u) << "started at 6.3, settled at 6.6";
}

TEST_F(AdViewTest, TimerStopsOffScreenAndWhenRollingIsOff) {
  auto ad = local({"A", "B"});
  EXPECT_TRUE(ad->moveTimer());
  ad->removeFromSuperview();
  EXPECT_FALSE(ad->moveTimer());
  // Long enough for three periods, so a timer still running off screen would have moved the index.
  advance(10);
  EXPECT_EQ(ad->centerImageIndex(), 0u);
  page->view()->addSubview(ad);
  EXPECT_TRUE(ad->moveTimer());
  ad->setIsNeedCycleRoll(false);
  EXPECT_FALSE(ad->moveTimer());
  // With rolling off, a full period and slide must leave the index alone; switching it on again
  // needs no new attachment to the page.
  nextTick();
  EXPECT_EQ(ad->centerImageIndex(), 0u);
  ad->setIsNeedCycleRoll(true);
  nextTick();
  EXPECT_EQ(ad->centerImageIndex(), 1u);
}

// An offset past 375 counts as one step forward however small the excess: 375.5 goes from 0 to 1,
// 700 from 1 to 2, and 1124 from 2 round to 0. Offset and delegate call are made by hand, so
// neither touch nor timer takes part.
TEST_F(AdViewTest, OffsetsBetweenPagesCountAsForward) {
  auto ad = local({"A", "B", "C"});
  for (double x : {375.5, 700.0, 1124.0}) {
    const size_t before = ad->centerImageIndex();
    ad->adScrollView()->setContentOffset({x, 0});
    ad->scrollViewDidEndDecelerating(*ad->adScrollView());
    EXPECT_EQ(ad->centerImageIndex(), (before + 1) % 3) << x;
    EXPECT_EQ(ad->adScrollView()->contentOffset().x, 375);
  }
  ad->scrollViewDidEndDecelerating(*ad->adScrollView());  // at the middle page: nothing
  EXPECT_EQ(ad->centerImageIndex(), 0u);
}

TEST_F(AdViewTest, FactoriesAndPlaceholders) {
  // An empty list of JSON entries yields no view at all, while empty lists of local names or
  // models yield a red view without images. The spelled-out vector type selects the JSON overload.
  EXPECT_FALSE(AdView::adScrollViewWithFrame({0, 0, 375, 150}, std::vector<nlohmann::json>{}, 2));
  EXPECT_FALSE(AdView::adScrollViewWithFrame({0, 0, 375, 150}, std::vector<nlohmann::json>{}, "wait", 2));
  for (auto red : {AdView::adScrollViewWithFrameLocal({0, 0, 375, 150}, {}, 2),
                   AdView::adScrollViewWithFrame({0, 0, 375, 150}, AdView::Models{}, "pic", 2)}) {
    ASSERT_TRUE(red);
    EXPECT_EQ(red->backgroundColor, uikit::Color::rgb(255, 0, 0));
    EXPECT_TRUE(red->imageLinkURL().empty());
    // On the page a carousel with several images would have a timer, so its absence here comes
    // from the empty list and not from being off screen.
    page->view()->addSubview(red);
    EXPECT_FALSE(red->moveTimer());
  }

  // URL texts are escaped; the placeholder shows while they load.
  auto urls = AdView::adScrollViewWithFrame({0, 0, 375, 150}, {"https://cdn.example/广告 1.png", 7, "https://cdn.example/b.png"},
                                            "wait", 2);
  ASSERT_TRUE(urls);
  page->view()->addSubview(urls);
  // Escaping works on UTF-8 bytes, three for each of the two Chinese characters, and turns the
  // space into %20. The scheme and slashes stay as they are.
  EXPECT_EQ(urls->imageLinkURL()[0], "https://cdn.example/%E5%B9%BF%E5%91%8A%201.png");
  nextTick();  // pages are filled again with the placeholder in place
  EXPECT_EQ(urls->centerImageView()->imageUrl(), "");  // entry 1 is not a text: nothing is loaded
  EXPECT_EQ(urls->centerImageView()->image(), uikit::Image::named("wait"));
  EXPECT_EQ(urls->rightImageView()->image(), uikit::Image::named("wait"));
  auto image = uikit::Image::named("C");
  EXPECT_GE(loader->deliver("https://cdn.example/b.png", image), 1u);
  runUntilIdle();
  EXPECT_EQ(urls->rightImageView()->image(), image);
  // The first image arriving late does not land on the page that moved on.
  EXPECT_EQ(loader->deliver("https://cdn.example/%E5%B9%BF%E5%91%8A%201.png", uikit::Image::named("A")), 2u);
  runUntilIdle();
  EXPECT_EQ(urls->centerImageView()->image(), uikit::Image::named("wait"));
  EXPECT_EQ(urls->leftImageView()->image(), uikit::Image::named("A"));
}

TEST_F(AdViewTest, ModelsGiveImagesCaptionsAndTaps) {
  // The middle model is a plain base object with neither "pic" nor "title", which makes index 1
  // the case of a missing property.
  AdView::Models models{banner("https://cdn.example/1.png", "一"), std::make_shared<model::ZQRNetworkModel>(),
                        banner("https://cdn.example/3.png", "三")};
  auto ad = AdView::adScrollViewWithFrame({0, 64, 375, 150}, models, "pic", 2);
  ASSERT_TRUE(ad);
  ad->placeHoldImage = uikit::Image::named("wait");
  page->view()->addSubview(ad);
  ad->setAdTitlePropertyName("title", 2);
  EXPECT_EQ(ad->centerAdLabel()->text(), "一");
  EXPECT_EQ(ad->centerAdLabel()->textAlignment, uikit::TextAlignment::Center);
  // The strip is 30 high at the bottom of the 150-point view, so y is 120; its width is 20 less
  // than the view's 375.
  EXPECT_EQ(ad->centerAdLabel()->frame(), (uikit::Rect{0, 120, 355, 30}));
  EXPECT_EQ(ad->subviews().back(), ad->pageControl());  // above the caption strip

  std::vector<std::string> events;
  ad->callBack = [&](size_t index, const nlohmann::json& entry) {
    events.push_back(std::to_string(index) + " " + entry.get<std::string>());
  };
  ad->callBackForModel = [&](const std::shared_ptr<model::ZQRNetworkModel>& model) {
    // Compares pointers, so the callback must hand back the very object given to the factory, not
    // an equal copy.
    events.push_back(model == models[ad->centerImageIndex()] ? "model" : "wrong model");
  };
  nextTick();
  // The model without the property: an empty URL, the placeholder, no load.
  EXPECT_EQ(ad->centerImageView()->image(), uikit::Image::named("wait"));
  for (const auto& r : loader->requests()) EXPECT_FALSE(r.url.empty());
  EXPECT_EQ(ad->centerAdLabel()->text(), "");
  nextTick();
  EXPECT_TRUE(shows("三"));
  ASSERT_TRUE(ScreenDriver::tapView(ad->centerImageView()).ok);
  // Both callbacks run on one tap, the index callback first, so the model entry is the last one
  // recorded.
  EXPECT_EQ(events.back(), "model");
  EXPECT_EQ(events[events.size() - 2], "2 https://cdn.example/3.png");

  // Plain captions by array, right-aligned.
  ad->setAdTitleArray({"甲", "乙", "丙"}, 3);
  EXPECT_EQ(ad->centerAdLabel()->text(), "丙");
  EXPECT_EQ(ad->centerAdLabel()->textAlignment, uikit::TextAlignment::Right);
}

}  // namespace
}  // namespace qf::ui

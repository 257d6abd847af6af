/*
 * Drives the UI toolkit as an app would and checks what comes back: remote images, gesture
 * recognisers, the application life cycle and its windows, the navigation bar, collection and
 * picker views, and paged scrolling. The tests build real views, mostly inside a window from the
 * fixture, then inject touches or move the fixture's clock by hand. Small delegates and data
 * sources between the tests append to vectors, and comparing a whole vector checks the order of
 * calls and the absence of extra ones. Loader, application and defaults are reached through shared
 * accessors, so a test installs its loader or delegate before it acts.
 */
#include <gtest/gtest.h>

#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/UserDefaults.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PickerView.h"
#include "tests/support/ui/RecordingImageLoader.h"
#include "platform/ui/TouchInjector.h"
#include "tests/platform/ui/UiFixture.h"

namespace qf::uikit::test {
namespace {

class SystemTest : public UiFixture {};

TEST_F(SystemTest, ImageLoaderSeamShowsPlaceholderAndDeliversOnlyWhatIsStillWanted) {
  // The test keeps its own pointer to the loader: it reads the recorded requests from it and
  // decides when each one is answered.
  auto loader = std::make_shared<RecordingImageLoader>();
  ImageLoader::setShared(loader);
  auto view = std::make_shared<ImageView>(Rect{0, 0, 67.5, 67.5});
  std::vector<bool> completions;
  view->setImageUrl("https://img.test/a.png", Image::named("public_default_head"),
                    [&](std::shared_ptr<Image> img) { completions.push_back(img != nullptr); });
  ASSERT_EQ(loader->requests().size(), 1u);
  EXPECT_EQ(loader->requests()[0].url, "https://img.test/a.png");
  EXPECT_EQ(loader->requests()[0].placeholderName, "public_default_head");
  // The placeholder is on show from the request on, before anything was delivered.
  EXPECT_EQ(view->image()->name(), "public_default_head");
  EXPECT_EQ(view->describeContent(), "image=\"public_default_head\" url=\"https://img.test/a.png\"");

  // The view moved on to another URL: the late image is not shown, the completion still runs.
  view->setImageUrl("https://img.test/b.png");
  auto late = Image::solid(Color::black(), {1, 1});
  // The result counts the requests answered, not the views that changed: it is 1 although this
  // view ignores the image.
  EXPECT_EQ(loader->deliver("https://img.test/a.png", late), 1u);
  // The second request named no placeholder, so null shows two things: the old placeholder was
  // dropped and the late image was turned away.
  EXPECT_EQ(view->image(), nullptr);
  auto fresh = Image::solid(Color::white(), {1, 1});
  loader->deliver("https://img.test/b.png", fresh);
  EXPECT_EQ(view->image(), fresh);
  // One entry only, since the request for b.png passed no completion. It is true because the late
  // image reached the completion even though the view did not take it.
  EXPECT_EQ(completions, (std::vector<bool>{true}));

  // A view that is gone is skipped.
  auto gone = std::make_shared<ImageView>();
  gone->setImageUrl("https://img.test/c.png");
  // Drops the only strong reference while the request is still pending. The loader still answers
  // that request, hence the count of 1 below, and must cope with the view being freed.
  gone.reset();
  EXPECT_EQ(loader->deliver("https://img.test/c.png", fresh), 1u);

  loader->setDiskCacheSize(2'048'000);
  // Set through the test's pointer and read through shared(), which shows that both lead to the
  // same loader.
  EXPECT_EQ(ImageLoader::shared().diskCacheSize(), 2'048'000u);
  std::vector<std::string> ends;
  ImageLoader::shared().clearDisk([&] { ends.push_back("clear"); });
  ImageLoader::shared().removeExpiredDisk([&] { ends.push_back("expired"); });
  EXPECT_TRUE(ends.empty());  // reported on the main loop, not inside the call
  // Runs the queued callbacks, which arrive in the order the two calls were made.
  runUntilIdle();
  EXPECT_EQ(ends, (std::vector<std::string>{"clear", "expired"}));
  EXPECT_EQ(loader->diskCacheSize(), 0u);

  // Without a loader installed: the placeholder, and one word that no
  // loader is there, however many images are asked for.
  ImageLoader::setShared(nullptr);
  auto first = std::make_shared<ImageView>();
  auto second = std::make_shared<ImageView>();
  first->setImageUrl("https://img.test/d.png", Image::named("public_default_head"));
  second->setImageUrl("https://img.test/e.png", Image::named("public_default_head"));
  EXPECT_EQ(second->image()->name(), "public_default_head");
  // Each report containing the phrase adds 1. Two views asked for an image above, so a warning per
  // request would give 2.
  size_t said = 0;
  for (const auto& r : runtime().reports()) said += r.message.find("no network image loader") != std::string::npos;
  EXPECT_EQ(said, 1u);
}

class GesturePage : public ViewController {
 public:
  // The pad exists as soon as the page does, but joins the view tree only when the page's view
  // loads.
  std::shared_ptr<View> pad = std::make_shared<View>(Rect{0, 100, 375, 300});
  void viewDidLoad() override { view()->addSubview(pad); }
};

TEST_F(SystemTest, PanAndLongPressRecognisersOnTheVirtualClock) {
  auto page = std::make_shared<GesturePage>();
  auto window = showWindow(page);
  std::vector<std::string> events;
  auto pan = std::make_shared<PanGestureRecognizer>();
  pan->addAction([&](GestureRecognizer& g) {
    auto& p = static_cast<PanGestureRecognizer&>(g);
    // Only the end of the pan is noted, so the number of steps in a drag does not change the list.
    if (g.state() == GestureRecognizer::State::Ended) {
      events.push_back("pan-ended dy=" + std::to_string(static_cast<int>(p.translationIn(nullptr).y)));
    }
  });
  page->pad->addGestureRecognizer(pan);
  auto press = std::make_shared<LongPressGestureRecognizer>();
  press->addAction([&](GestureRecognizer& g) {
    events.push_back(g.state() == GestureRecognizer::State::Began ? "press-began" : "press-other");
  });
  page->pad->addGestureRecognizer(press);

  // The finger moves from y 50 to y 170, which gives dy=120. The list also shows that the long
  // press stayed silent, as its action would have added a second entry.
  ASSERT_TRUE(TouchInjector::drag(page->pad, {50, 50}, {50, 170}, 4));
  EXPECT_EQ(events, (std::vector<std::string>{"pan-ended dy=120"}));

  events.clear();
  TouchInjector::began(page->pad, Point{10, 10});
  // The hold time is pinned from both sides: nothing after 0.49 s, the press after another 0.01 s.
  // No touch event comes in between, so it is the clock that starts the press.
  advance(0.49);
  EXPECT_TRUE(events.empty());
  advance(0.01);
  EXPECT_EQ(events, (std::vector<std::string>{"press-began"}));
  // Lifting the finger runs the action a second time, now in a state other than Began.
  TouchInjector::ended(page->pad, Point{10, 10});
  EXPECT_EQ(events, (std::vector<std::string>{"press-began", "press-other"}));

  // A short touch is no long press, and its timer never fires later.
  events.clear();
  TouchInjector::tap(page->pad);
  // One second is twice the hold time, so a timer left over from the tap would have fired by now.
  advance(1);
  EXPECT_TRUE(events.empty());
}

struct LifeCycle : ApplicationDelegate {
  std::vector<std::string> calls;
  // The comma operator records the call first and then yields true as the return value.
  bool didFinishLaunching(Application&, const nlohmann::json&) override { return calls.push_back("launch"), true; }
  void willResignActive(Application&) override { calls.push_back("resign"); }
  void didEnterBackground(Application&) override { calls.push_back("background"); }
  void willEnterForeground(Application&) override { calls.push_back("foreground"); }
  void didBecomeActive(Application&) override { calls.push_back("active"); }
  void willTerminate(Application&) override { calls.push_back("terminate"); }
  bool openURL(Application&, const std::string& url, const nlohmann::json&) override {
    calls.push_back("open " + url);
    return true;
  }
};

TEST_F(SystemTest, ApplicationLifeCycleWindowsAndOutgoingUrls) {
  auto& app = Application::shared();
  auto delegate = std::make_shared<LifeCycle>();
  // Set before launch(), or the launch callback would have no delegate to reach.
  app.setDelegate(delegate);
  int activeNotes = 0;
  // Counts the notification separately from the delegate's callback, so both ways of hearing about
  // activation are checked.
  auto token = qf::platform::NotificationCenter::defaultCenter().addObserver(
      Application::kDidBecomeActive, nullptr, [&](const qf::platform::Notification&) { ++activeNotes; });
  app.launch();
  app.enterBackground();
  app.enterBackground();  // already there
  app.enterForeground();
  app.handleOpenURL("qorfinity://wealth");
  app.terminate();
  // "resign" and "background" appear once each, so the repeated enterBackground() told the
  // delegate nothing. Returning to the foreground gives two calls, "foreground" and then "active".
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"launch", "active", "resign", "background", "foreground",
                                                       "active", "open qorfinity://wealth", "terminate"}));
  // Once for the launch and once for the return from the background.
  EXPECT_EQ(activeNotes, 2);
  EXPECT_EQ(app.state(), Application::State::Active);

  // This is the outgoing direction, unlike handleOpenURL() above, which hands an incoming address
  // to the delegate. The refused address leaves no entry in openedURLs().
  EXPECT_TRUE(app.openURL("tel:4008001234"));
  EXPECT_FALSE(app.openURL("weixin://x"));
  EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{"tel:4008001234"}));

  auto main = std::make_shared<Window>();
  main->makeKeyAndVisible();
  auto alertWindow = std::make_shared<Window>();
  alertWindow->windowLevel = Window::kLevelAlert;
  auto status = std::make_shared<Window>();
  status->windowLevel = Window::kLevelStatusBar;
  status->show();
  EXPECT_EQ(app.visibleWindows(), (std::vector<std::shared_ptr<Window>>{main, status}));  // the alert window is hidden
  // The list holds hidden windows too and is sorted by level, not by age: the status window was
  // made after the alert window but stands before it.
  EXPECT_EQ(app.windows(), (std::vector<std::shared_ptr<Window>>{main, status, alertWindow}));
  alertWindow->makeKeyAndVisible();
  EXPECT_EQ(app.windows().back(), alertWindow);
  EXPECT_TRUE(alertWindow->isKeyWindow());
  alertWindow->hide();
  // Hiding the key window takes the key role from it. The test does not fix who gets it next and
  // hands it to main explicitly.
  EXPECT_NE(app.keyWindow(), alertWindow);
  main->makeKey();
  EXPECT_TRUE(main->isKeyWindow());

  // The application holds no window: a hidden one that nothing holds is
  // freed and leaves the list.
  std::weak_ptr<Window> released;
  {
    auto toast = std::make_shared<Window>();
    // A weak pointer watches the window without keeping it alive, so the end of this scope
    // releases the last strong reference.
    released = toast;
    toast->show();
    toast->hide();
    // Hidden but still held by the local pointer, the toast counts as the fourth window.
    EXPECT_EQ(app.windows().size(), 4u);
  }
  EXPECT_TRUE(released.expired());
  EXPECT_EQ(app.windows(), (std::vector<std::shared_ptr<Window>>{main, status, alertWindow}));
}

// Sets defaults while launching and becoming active, and notes what the
// defaults file holds at each step.
struct SettingDefaults : ApplicationDelegate {
  // The first entry comes from the launch callback, the second from becoming active.
  std::vector<bool> fileHadKeys;
  static bool fileHas(const char* key) {
    // Opens the file through a new object instead of asking standard(), whose values in memory
    // would hide whether anything was written.
    return qf::platform::UserDefaults(qf::platform::UserDefaults::defaultPath()).hasKey(key);
  }
  bool didFinishLaunching(Application&, const nlohmann::json&) override {
    qf::platform::UserDefaults::standard().setString("UserAgent", "agent");
    fileHadKeys.push_back(fileHas("UserAgent"));
    return true;
  }
  void didBecomeActive(Application&) override {
    qf::platform::UserDefaults::standard().setBool("offGes", true);
    // Either key in the file makes this true, so a false entry means that neither had been written
    // yet.
    fileHadKeys.push_back(fileHas("UserAgent") || fileHas("offGes"));
  }
};

TEST_F(SystemTest, DefaultsSetDuringTheLaunchAreWrittenOnceWhenItReturns) {
  auto& app = Application::shared();
  auto delegate = std::make_shared<SettingDefaults>();
  app.setDelegate(delegate);
  app.launch();
  // Both callbacks run inside launch() and find the file without the keys. Right after it returns
  // both keys are there, so writes are held back until the launch is over.
  EXPECT_EQ(delegate->fileHadKeys, (std::vector<bool>{false, false}));
  EXPECT_TRUE(SettingDefaults::fileHas("UserAgent"));
  EXPECT_TRUE(SettingDefaults::fileHas("offGes"));

  // After the launch every change is written at once again.
  qf::platform::UserDefaults::standard().setInteger("WrongGesCount", 1);
  EXPECT_TRUE(SettingDefaults::fileHas("WrongGesCount"));
}

// Hides the bar for pages that ask, as the app's navigation controller does.
struct BarByPage : NavigationController::Delegate {
  // The pointers are only compared with the page being shown, never followed, so the list keeps no
  // page alive.
  std::vector<ViewController*> hideFor;
  std::vector<std::string> shown;
  void willShow(NavigationController& nav, ViewController& vc, bool animated) override {
    // A page that is not in the list gets the bar back, so one hidden for the page before does not
    // stay hidden.
    nav.setNavigationBarHidden(std::find(hideFor.begin(), hideFor.end(), &vc) != hideFor.end(), animated);
    shown.push_back(vc.title());
  }
};

TEST_F(SystemTest, NavigationBarPerPageBackButtonAndOpaqueBackground) {
  auto root = std::make_shared<ViewController>();
  root->setTitle("Root");
  auto nav = std::make_shared<NavigationController>(root);
  auto bar = std::make_shared<BarByPage>();
  // Set before the window is shown, since the first appearance already calls willShow: "Root" is
  // the first title logged.
  nav->setDelegate(bar);
  auto window = showWindow(nav);
  EXPECT_TRUE(nav->navigationBar()->isTranslucent());
  // A background image makes the bar opaque, and that changes the layout: the root now starts at
  // 64 and keeps 667 - 64 = 603 points of height.
  nav->navigationBar()->setBackgroundImage(Image::solid(Color::rgb(17, 123, 206), {375, 64}));
  EXPECT_FALSE(nav->navigationBar()->isTranslucent());
  window->layoutIfNeeded();
  EXPECT_EQ(root->view()->frame(), Rect(0, 64, 375, 603));  // below an opaque bar

  auto full = std::make_shared<ViewController>();
  full->setTitle("Full");
  // Must be filled before the push, because the delegate is asked during it. The bar is already
  // hidden when push() returns, without the clock moving.
  bar->hideFor = {full.get()};
  nav->push(full, true);
  EXPECT_TRUE(nav->isNavigationBarHidden());
  window->layoutIfNeeded();
  EXPECT_EQ(full->view()->frame(), Rect(0, 0, 375, 667));

  auto plain = std::make_shared<ViewController>();
  plain->setTitle("Plain");
  nav->push(plain, true);
  advance(ViewController::kTransitionDuration);
  EXPECT_FALSE(nav->isNavigationBarHidden());
  window->layoutIfNeeded();
  // The bar shows a back button titled after the page below.
  std::shared_ptr<View> back;
  // If no subview carries the identifier, back stays null and the assertion stops the test before
  // the tap would use it.
  for (auto& v : nav->navigationBar()->subviews()) {
    if (v->accessibilityIdentifier == "navigation-back") back = v;
  }
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->visibleTexts(), (std::vector<std::string>{"Full"}));
  TouchInjector::tap(back);
  advance(ViewController::kTransitionDuration);
  EXPECT_EQ(nav->topViewController(), full);
  EXPECT_TRUE(nav->isNavigationBarHidden());
  // Going back asks the delegate as a push does. "Full" is therefore logged twice, and its second
  // showing hides the bar again.
  EXPECT_EQ(bar->shown, (std::vector<std::string>{"Root", "Full", "Plain", "Full"}));

  // Custom left items replace the back button; a fixed spacer shifts them.
  auto custom = std::make_shared<View>(Rect{0, 0, 45, 45});
  full->navigationItem().leftBarButtonItems = {BarButtonItem::fixedSpace(-6), BarButtonItem::withCustomView(custom)};
  // Going back to this page hid the bar, so it is shown by hand before the items are laid out.
  nav->setNavigationBarHidden(false, false);
  window->layoutIfNeeded();
  EXPECT_EQ(custom->superview(), nav->navigationBar());
  // The spacer of -6 pulls the view left of the usual margin. The y of -0.5 is what centring 45
  // points in a 44-point bar gives: (44 - 45) / 2.
  EXPECT_EQ(custom->frame(), Rect(NavigationBar::kEdgeMargin - 6, -0.5, 45, 45));
}

// A root learns what it shows only once its view is made, as a tab's page
// does in its viewDidLoad; the first appearance still asks the delegate.
TEST_F(SystemTest, TheFirstAppearanceShowsTheRootToTheDelegate) {
  auto root = std::make_shared<ViewController>();
  root->setTitle("Root");
  auto nav = std::make_shared<NavigationController>(root);
  auto bar = std::make_shared<BarByPage>();
  bar->hideFor = {root.get()};
  nav->setDelegate(bar);
  // An opaque bar would push the root down to 64, so the full 667-point frame below shows that the
  // bar was hidden before the layout.
  nav->navigationBar()->setBackgroundImage(Image::solid(Color::rgb(17, 123, 206), {375, 64}));
  auto window = showWindow(nav);
  window->layoutIfNeeded();
  EXPECT_TRUE(nav->isNavigationBarHidden());
  EXPECT_EQ(root->view()->frame(), Rect(0, 0, 375, 667));
  // Once only: the page coming back later is shown by the pop.
  auto next = std::make_shared<ViewController>();
  next->setTitle("Next");
  // Neither move is animated, so the clock need not advance before the log is read.
  nav->push(next, false);
  nav->pop(false);
  EXPECT_EQ(bar->shown, (std::vector<std::string>{"Root", "Next", "Root"}));
}

// One object serves both views and logs into one vector. Picker rows are stored with 100 added, so
// 9 is a tapped cell and 101 is row 1 of a wheel.
struct Grid : CollectionView::DataSource, CollectionView::Delegate, PickerView::DataSource, PickerView::Delegate {
  std::vector<int> picked;
  int numberOfItems(CollectionView&, int) override { return 10; }
  std::shared_ptr<CollectionViewCell> cellForItem(CollectionView& c, IndexPath) override {
    auto cell = c.dequeueReusableCell("item");
    // An empty pool gives null, and the new cell carries the same identifier so that it can be
    // reused later.
    return cell ? cell : std::make_shared<CollectionViewCell>("item");
  }
  void didSelectItem(CollectionView&, IndexPath ip) override { picked.push_back(ip.item()); }
  int numberOfComponents(PickerView&) override { return 2; }
  // The second wheel is empty on purpose, to cover a component without rows.
  int numberOfRows(PickerView&, int component) override { return component == 0 ? 3 : 0; }
  std::string titleForRow(PickerView&, int row, int) override { return "bank " + std::to_string(row); }
  void didSelectRow(PickerView&, int row, int) override { picked.push_back(100 + row); }
};

TEST_F(SystemTest, CollectionFlowPagingAndPicker) {
  auto page = std::make_shared<ViewController>();
  auto window = showWindow(page);
  auto grid = std::make_shared<Grid>();
  auto strip = std::make_shared<CollectionView>(Rect{0, 100, 375, 100});
  strip->scrollDirection = CollectionView::ScrollDirection::Horizontal;
  // Items as wide as the strip, with no spacing, make one item one page: ten items give 10 * 375 =
  // 3750, and item 3 starts at 3 * 375 = 1125.
  strip->itemSize = {375, 100};
  strip->minimumLineSpacing = 0;
  strip->pagingEnabled = true;
  strip->setDataSource(grid);
  strip->setDelegate(grid);
  page->view()->addSubview(strip);
  strip->reloadData();
  EXPECT_EQ(strip->contentSize(), (Size{3750, 100}));
  EXPECT_EQ(strip->rectForItem({0, 3}), Rect(1125, 0, 375, 100));
  EXPECT_EQ(strip->visibleCells().size(), 1u);

  // A drag of 60 % of a page settles on the next page.
  ASSERT_TRUE(TouchInjector::drag(page->view(), {300, 150}, {75, 150}));
  EXPECT_EQ(strip->contentOffset(), (Point{375, 0}));
  // The last item starts at 9 * 375 = 3375, which is also the furthest offset: 3750 - 375. Its
  // cell has to be on screen before the tap below can use it.
  strip->scrollToItem({0, 9}, CollectionView::ScrollPosition::Left, false);
  EXPECT_EQ(strip->contentOffset(), (Point{3375, 0}));
  TouchInjector::tap(strip->cellForItem({0, 9}));
  EXPECT_EQ(grid->picked, (std::vector<int>{9}));

  auto picker = std::make_shared<PickerView>(Rect{0, 400, 375, 216});
  picker->setDataSource(grid);
  picker->setDelegate(grid);
  picker->reloadAllComponents();
  // Row 7 of three becomes row 2. Selecting from code does not notify the delegate: the final list
  // of picks has no 102.
  picker->selectRow(7, 0);  // clamped
  EXPECT_EQ(picker->selectedRow(0), 2);
  EXPECT_EQ(picker->selectedRow(1), -1);  // empty wheel
  // The arguments are row, then component. Row 0 of the empty wheel is refused, while row 1 of the
  // first wheel is accepted and reported as 101.
  EXPECT_FALSE(picker->userSelectRow(0, 1));
  EXPECT_TRUE(picker->userSelectRow(1, 0));
  EXPECT_EQ(picker->describeContent(), "selected=[\"bank 1\",\"\"] rows=[[\"bank 0\",\"bank 1\"(selected),\"bank 2\"],[]]");
  EXPECT_EQ(grid->picked, (std::vector<int>{9, 101}));
}

struct PageLog : ScrollView::Delegate {
  std::vector<std::string> events;
  void scrollViewWillBeginDragging(ScrollView&) override { events.push_back("begin"); }
  void scrollViewDidEndDragging(ScrollView& s, bool decelerate) override {
    // Called when the finger lifts, so the offset logged is where the content was let go, before
    // any settling.
    events.push_back("end " + std::to_string(static_cast<int>(s.contentOffset().x)) + (decelerate ? " decelerating" : ""));
  }
  void scrollViewDidEndDecelerating(ScrollView& s) override {
    events.push_back("settled " + std::to_string(static_cast<int>(s.contentOffset().x)));
  }
};

TEST_F(SystemTest, PagingWithoutBounceSettlesWhenTheFingerLifts) {
  auto page = std::make_shared<ViewController>();
  auto window = showWindow(page);
  auto pages = std::make_shared<ScrollView>(Rect{0, 100, 375, 150});
  pages->pagingEnabled = true;
  pages->bounces = false;
  pages->setContentSize({1125, 150});
  // The content is three pages of 375 wide, and the test starts on the middle one.
  pages->setContentOffset({375, 0});
  auto log = std::make_shared<PageLog>();
  pages->setScrollDelegate(log);
  page->view()->addSubview(pages);
  // Dragged 240 points back: the content follows the finger, then settles on the first page.
  ASSERT_TRUE(TouchInjector::drag(page->view(), {60, 175}, {300, 175}));
  EXPECT_EQ(log->events, (std::vector<std::string>{"begin", "end 135 decelerating", "settled 0"}));
  // Beyond the edge the content stops there.
  log->events.clear();
  // Starting from 0, the same drag would lead to -240, but without bounce the offset stays at 0.
  // That is already a page start, so nothing decelerates and no "settled" follows.
  ASSERT_TRUE(TouchInjector::drag(page->view(), {60, 175}, {300, 175}));
  EXPECT_EQ(log->events, (std::vector<std::string>{"begin", "end 0"}));
}

}  // namespace
}  // namespace qf::uikit::test

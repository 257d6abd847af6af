#include <gtest/gtest.h>

#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/platform/ui/UiFixture.h"

namespace qf::uikit::test {
namespace {

using driver::ScreenDriver;

// A small login page: the button enables once both fields hold text; the
// phone field takes digits only, at most 11.
class LoginPage : public ViewController, public TextField::Delegate {
 public:
  std::string className() const override { return "LoginPage"; }
  std::shared_ptr<TextField> phone = std::make_shared<TextField>(Rect{16, 80, 343, 44});
  std::shared_ptr<TextField> password = std::make_shared<TextField>(Rect{16, 134, 343, 44});
  std::shared_ptr<Button> login = std::make_shared<Button>(Rect{16, 200, 343, 50});
  std::shared_ptr<Label> hint = std::make_shared<Label>(Rect{16, 260, 343, 20});
  std::shared_ptr<Label> hidden = std::make_shared<Label>(Rect{16, 290, 343, 20});
  std::shared_ptr<Label> offscreen = std::make_shared<Label>(Rect{16, 700, 343, 20});
  int logins = 0;

  void viewDidLoad() override {
    setTitle("登录");
    phone->placeholder = "手机号";
    phone->tag = 7;
    phone->setDelegate(std::static_pointer_cast<LoginPage>(sharedController()));
    password->placeholder = "密码";
    password->secureTextEntry = true;
    login->setTitle("立即登录");
    login->setEnabled(false);
    login->accessibilityIdentifier = "login";
    hint->setText("忘记密码?");
    hidden->setText("secret");
    hidden->hidden = true;
    offscreen->setText("below");
    for (auto v : std::vector<std::shared_ptr<View>>{phone, password, login, hint, hidden, offscreen}) {
      view()->addSubview(v);
    }
    auto self = std::static_pointer_cast<LoginPage>(sharedController());
    login->addTarget<LoginPage>(self, [](LoginPage& p, Control&) { ++p.logins; }, TouchUpInside);
    for (auto f : {phone, password}) {
      f->addTarget<LoginPage>(self, [](LoginPage& p, Control&) { p.refresh(); }, EditingChanged);
    }
  }
  void refresh() { login->setEnabled(phone->hasText() && password->hasText()); }
  bool shouldChangeCharacters(TextField& f, TextRange r, const std::string& s) override {
    if (s.empty()) return true;
    return s.find_first_not_of("0123456789") == std::string::npos && f.text().size() + s.size() <= 11;
  }
};

class DriverTest : public UiFixture {
 protected:
  std::shared_ptr<LoginPage> page = std::make_shared<LoginPage>();
  std::shared_ptr<NavigationController> nav = std::make_shared<NavigationController>(page);
  std::shared_ptr<Window> window;
  void SetUp() override {
    UiFixture::SetUp();
    window = showWindow(nav);
  }
};

TEST_F(DriverTest, FindsOnlyWhatIsVisible) {
  EXPECT_EQ(ScreenDriver::findByText("立即登录").size(), 1u);
  EXPECT_EQ(ScreenDriver::findByText("手机号").front(), page->phone);
  EXPECT_TRUE(ScreenDriver::findByText("secret").empty());  // hidden
  EXPECT_TRUE(ScreenDriver::findByText("below").empty());   // outside the window
  EXPECT_EQ(ScreenDriver::findByAccessibilityId("login").front(), page->login);
  EXPECT_EQ(ScreenDriver::findByTag(7).front(), page->phone);
  EXPECT_EQ(ScreenDriver::findByClassName("TextField").size(), 2u);
  EXPECT_EQ(ScreenDriver::findByText("登录").size(), 1u);  // the bar's title

  // A parent that clips hides what sticks out of it.
  auto clip = std::make_shared<View>(Rect{0, 400, 100, 20});
  clip->setClipsToBounds(true);
  auto inside = std::make_shared<Label>(Rect{0, 30, 100, 20});
  inside->setText("clipped");
  clip->addSubview(inside);
  page->view()->addSubview(clip);
  EXPECT_TRUE(ScreenDriver::findByText("clipped").empty());
  clip->setClipsToBounds(false);
  EXPECT_EQ(ScreenDriver::findByText("clipped").size(), 1u);

  // A fully transparent view, or anything inside a hidden one, is not seen.
  inside->alpha = 0;
  EXPECT_TRUE(ScreenDriver::findByText("clipped").empty());
  inside->alpha = 0.5;
  EXPECT_EQ(ScreenDriver::findByText("clipped").size(), 1u);
  clip->hidden = true;
  EXPECT_TRUE(ScreenDriver::findByText("clipped").empty());
  EXPECT_EQ(ScreenDriver::dump().find("clipped"), std::string::npos);
}

// What an opaque view of the same window drawn later wholly covers is not
// on screen for a person, so neither for the driver; anything it shows
// through, or leaves a part of uncovered, still is.
TEST_F(DriverTest, ViewsWhollyUnderAnOpaqueViewOfTheirWindowAreNotSeen) {
  struct Case {
    const char* cover;
    std::function<void(View& over)> make;
    bool seen;
  };
  const Case cases[] = {
      {"an opaque later sibling", [](View& v) { v.backgroundColor = Color::white(); }, false},
      {"a translucent colour", [](View& v) { v.backgroundColor = Color::black(0.4); }, true},
      {"an opaque colour at half alpha",
       [](View& v) {
         v.backgroundColor = Color::white();
         v.alpha = 0.5;
       },
       true},
      {"an opaque view covering part of it",
       [](View& v) {
         v.backgroundColor = Color::white();
         v.setFrame({0, 255, 375, 15});
       },
       true},
      {"no colour at all", [](View&) {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cover);
    auto over = std::make_shared<View>(Rect{0, 250, 375, 40});
    page->view()->addSubview(over);
    c.make(*over);
    EXPECT_EQ(ScreenDriver::findByText("忘记密码?").size(), c.seen ? 1u : 0u);
    EXPECT_EQ(ScreenDriver::dump().find("忘记密码?") != std::string::npos, c.seen);
    EXPECT_EQ(ScreenDriver::findByText("立即登录").size(), 1u);  // beside the cover
    over->removeFromSuperview();
  }

  // Drawn later through an ancestor: a sheet over the whole page hides the
  // page's texts, but not the bar drawn after it, nor the sheet's own.
  auto sheet = std::make_shared<View>(Rect{0, 0, 375, 667});
  sheet->backgroundColor = Color::white();
  auto note = std::make_shared<Label>(Rect{16, 300, 343, 20});
  note->setText("已提交");
  sheet->addSubview(note);
  page->view()->addSubview(sheet);
  EXPECT_EQ(ScreenDriver::visibleTexts(), (std::vector<std::string>{"已提交", "登录"}));
  // Sent to the back, it covers nothing drawn after it.
  page->view()->sendSubviewToBack(sheet);
  EXPECT_EQ(ScreenDriver::findByText("忘记密码?").size(), 1u);
  EXPECT_EQ(ScreenDriver::findByText("已提交").size(), 1u);
}

// Opaque views of a higher window hide the page below where they cover it
// together, whatever the window's own colour (a navigation stack's window
// and root are clear): a tap there is refused too.
TEST_F(DriverTest, AHigherWindowHidesWhatItsOpaqueViewsCoverTogether) {
  const auto opaquePicture = [](Rect frame, Color colour, ContentMode mode) {
    auto picture = std::make_shared<ImageView>(frame, Image::solid(colour, {375, 667}));
    picture->contentMode = mode;
    return picture;
  };
  struct Case {
    const char* over;
    std::function<std::vector<std::shared_ptr<View>>()> views;
    bool seen;
  };
  const Case cases[] = {
      {"a white page filling the window",
       [] {
         auto sheet = std::make_shared<View>(Rect{0, 0, 375, 667});
         sheet->backgroundColor = Color::white();
         return std::vector<std::shared_ptr<View>>{sheet};
       },
       false},
      {"two halves that meet",
       [] {
         auto top = std::make_shared<View>(Rect{0, 0, 375, 270});
         auto bottom = std::make_shared<View>(Rect{0, 270, 375, 397});
         top->backgroundColor = bottom->backgroundColor = Color::white();
         return std::vector<std::shared_ptr<View>>{top, bottom};
       },
       false},
      {"the upper half only",
       [] {
         auto top = std::make_shared<View>(Rect{0, 0, 375, 270});
         top->backgroundColor = Color::white();
         return std::vector<std::shared_ptr<View>>{top};
       },
       true},
      {"a translucent page",
       [] {
         auto sheet = std::make_shared<View>(Rect{0, 0, 375, 667});
         sheet->backgroundColor = Color::black(0.4);
         return std::vector<std::shared_ptr<View>>{sheet};
       },
       true},
      {"an opaque picture filling its view",
       [&] {
         return std::vector<std::shared_ptr<View>>{
             opaquePicture({0, 0, 375, 667}, Color::white(), ContentMode::ScaleToFill)};
       },
       false},
      {"an opaque picture cut to fill its view",
       [&] {
         return std::vector<std::shared_ptr<View>>{
             opaquePicture({0, 0, 375, 667}, Color::white(), ContentMode::ScaleAspectFill)};
       },
       false},
      {"a picture with see-through pixels",
       [&] { return std::vector<std::shared_ptr<View>>{opaquePicture({0, 0, 375, 667}, Color::white(0.5), ContentMode::ScaleToFill)}; },
       true},
      {"an opaque picture that may not fill its view",
       [&] { return std::vector<std::shared_ptr<View>>{opaquePicture({0, 0, 375, 667}, Color::white(), ContentMode::Center)}; },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.over);
    auto top = std::make_shared<ViewController>();
    auto stack = std::make_shared<NavigationController>(top);
    auto over = std::make_shared<Window>();
    over->backgroundColor = Color::clear();
    over->setRootViewController(stack);
    stack->view()->backgroundColor = Color::clear();
    top->view()->backgroundColor = Color::clear();
    for (const auto& v : c.views()) top->view()->addSubview(v);
    over->makeKeyAndVisible();
    EXPECT_EQ(ScreenDriver::findByText("忘记密码?").size(), c.seen ? 1u : 0u);
    EXPECT_EQ(ScreenDriver::dump().find("忘记密码?") != std::string::npos, c.seen);
    if (!c.seen) {
      EXPECT_FALSE(ScreenDriver::tap("忘记密码?"));
      const auto refused = ScreenDriver::tapView(page->phone);
      EXPECT_NE(refused.error.find(" is covered by "), std::string::npos) << refused.error;
    }
    over->hide();
  }
  // A white page in a navigation stack covers the screen with its bar.
  auto top = std::make_shared<ViewController>();
  auto stack = std::make_shared<NavigationController>(top);
  auto over = std::make_shared<Window>();
  over->setRootViewController(stack);
  top->view()->backgroundColor = Color::white();
  over->makeKeyAndVisible();
  EXPECT_EQ(ScreenDriver::dump().find("立即登录"), std::string::npos) << ScreenDriver::dump();
  over->hide();
  EXPECT_EQ(ScreenDriver::findByText("立即登录").size(), 1u);
}

// An opaque picture drawn later in the same window hides what it covers,
// as a first start's guide hides the tabs under it.
TEST_F(DriverTest, AnOpaquePictureDrawnLaterHidesWhatItCovers) {
  auto guide = std::make_shared<ImageView>(Rect{0, 0, 375, 667}, Image::solid(Color::white(), {375, 667}));
  guide->userInteractionEnabled = true;  // it pages on a swipe
  window->addSubview(guide);
  EXPECT_TRUE(ScreenDriver::findByText("忘记密码?").empty());
  EXPECT_EQ(ScreenDriver::dump(), "<Window> (0,0,375,667) level=0 key\n  <ImageView> (0,0,375,667) image=375x667px\n");
  EXPECT_FALSE(ScreenDriver::tap("忘记密码?"));
  EXPECT_EQ(ScreenDriver::tapView(page->phone).error, "<TextField> \"手机号\" is covered by <ImageView>");
  guide->setImage(Image::solid(Color::white(0.9), {375, 667}));
  EXPECT_EQ(ScreenDriver::findByText("忘记密码?").size(), 1u);
}

// A bar draws its own background: the frosted default, or its picture in its
// place, up behind the status bar for a bar just under it. What that
// background covers is not seen, unless the bar is translucent and its
// picture lets the page through.
TEST_F(DriverTest, BarsHideWhatTheirOwnBackgroundCovers) {
  auto clear = [] { return Image::solid(Color::clear(), {1, 1}); };
  struct Case {
    const char* name;
    std::function<void(NavigationBar&, TabBar&)> make;
    bool seen;
  };
  const Case cases[] = {
      {"the frosted default", [](NavigationBar&, TabBar&) {}, false},
      {"an opaque picture",
       [](NavigationBar& nav, TabBar& tab) {
         nav.setBackgroundImage(Image::solid(Color::white(), {375, 64}));
         tab.backgroundImage = Image::solid(Color::white(), {375, 49});
       },
       false},
      {"a clear picture",
       [&](NavigationBar& nav, TabBar& tab) {
         nav.setBackgroundImage(clear());
         tab.backgroundImage = clear();
       },
       true},
      {"an empty picture",
       [](NavigationBar& nav, TabBar& tab) {
         nav.setBackgroundImage(std::make_shared<Image>("", Size{}, 1, std::nullopt));
         tab.backgroundImage = std::make_shared<Image>("", Size{}, 1, std::nullopt);
       },
       true},
      {"a clear picture on an opaque navigation bar",
       [&](NavigationBar& nav, TabBar& tab) {
         nav.setBackgroundImage(clear());
         nav.setTranslucent(false);
         tab.backgroundImage = Image::solid(Color::white(), {375, 49});
       },
       false},
      {"faded bars",
       [](NavigationBar& nav, TabBar& tab) {
         nav.alpha = 0.5;
         tab.alpha = 0.5;
       },
       true},
  };
  nav->setNavigationBarHidden(true, false);
  auto top = std::make_shared<Label>(Rect{16, 30, 200, 20});
  top->setText("栏下");
  auto statusBar = std::make_shared<Label>(Rect{16, 2, 200, 16});
  statusBar->setText("状态栏下");
  auto bottom = std::make_shared<Label>(Rect{16, 630, 200, 20});
  bottom->setText("安全保障");
  for (const auto& label : {top, statusBar, bottom}) page->view()->addSubview(label);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto navBar = std::make_shared<NavigationBar>(Rect{0, 20, 375, 44});
    auto tabBar = std::make_shared<TabBar>(Rect{0, 618, 375, 49});
    page->view()->addSubview(navBar);
    page->view()->addSubview(tabBar);
    c.make(*navBar, *tabBar);
    for (const char* text : {"栏下", "状态栏下", "安全保障"}) {
      EXPECT_EQ(ScreenDriver::findByText(text).size(), c.seen ? 1u : 0u) << text;
      EXPECT_EQ(ScreenDriver::dump().find(text) != std::string::npos, c.seen) << text;
    }
    // Seen or not, a bar takes the touches on it.
    EXPECT_NE(ScreenDriver::tapView(top).error.find("is covered by <NavigationBar>"), std::string::npos);
    EXPECT_NE(ScreenDriver::tapView(bottom).error.find("is covered by <TabBar>"), std::string::npos);
    navBar->removeFromSuperview();
    tabBar->removeFromSuperview();
  }
}

// A button drawn by a picture names it, beside the title it may not have.
TEST_F(DriverTest, AButtonNamesItsBackgroundPicture) {
  auto button = std::make_shared<Button>(Rect{16, 400, 100, 40});
  button->setBackgroundImage(Image::fromBitmap(Image::solid(Color::white(), {10, 10})->bitmap(), 1, "btn_blue"));
  button->setBackgroundImage(Image::fromBitmap(Image::solid(Color::black(), {10, 10})->bitmap(), 1, "btn_grey"),
                             Disabled);
  page->view()->addSubview(button);
  EXPECT_NE(ScreenDriver::dump().find("<Button> (16,400,100,40) title=\"\" backgroundImage=\"btn_blue\"\n"),
            std::string::npos)
      << ScreenDriver::dump();
  button->setEnabled(false);
  EXPECT_NE(ScreenDriver::dump().find("title=\"\" disabled backgroundImage=\"btn_grey\"\n"), std::string::npos)
      << ScreenDriver::dump();
}

// A field's side views sit inside it at its edges, shown as their modes
// say; they take their own taps, and the text keeps to the room between.
TEST_F(DriverTest, AFieldsSideViewsShowByTheirModesAndTakeTheirOwnTaps) {
  using Mode = TextField::ViewMode;
  struct Case {
    Mode mode;
    bool idle;
    bool editing;
  } cases[] = {{Mode::Never, false, false},
               {Mode::Always, true, true},
               {Mode::WhileEditing, false, true},
               {Mode::UnlessEditing, true, false}};
  const auto field = page->password;
  // The field's line, and the lines one level deeper right after it.
  const auto fieldLines = [] {
    const std::string dump = ScreenDriver::dump();
    const auto at = dump.find("<TextField> (16,134,343,44)");
    if (at == std::string::npos) return dump;
    const auto lineStart = dump.rfind('\n', at) + 1;
    const std::string inner(at - lineStart + 2, ' ');
    std::string out;
    for (size_t from = dump.find('\n', at) + 1; dump.compare(from, inner.size() + 1, inner + "<") == 0;
         from = dump.find('\n', from) + 1) {
      out += dump.substr(from + inner.size(), dump.find('\n', from) - from - inner.size()) + "\n";
    }
    return out;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    int taps = 0;
    auto eye = std::make_shared<Button>(Rect{0, 0, 44, 44});
    eye->setTitle("显示");
    eye->addAction([&](Control&) { ++taps; }, TouchUpInside);
    field->setLeftView(std::make_shared<View>(Rect{0, 0, 10, 20}));
    field->setLeftViewMode(c.mode);
    field->setRightView(eye);
    field->setRightViewMode(c.mode);
    page->view()->endEditing(true);
    EXPECT_EQ(fieldLines(), c.idle ? "<View> (0,12,10,20)\n<Button> (299,0,44,44) title=\"显示\"\n" : "");
    EXPECT_EQ(field->textRect(), c.idle ? (Rect{10, 0, 289, 44}) : (Rect{0, 0, 343, 44}));
    if (c.idle) {
      ASSERT_TRUE(ScreenDriver::tap("显示"));
      EXPECT_EQ(taps, 1);
      EXPECT_FALSE(field->isFirstResponder()) << "the eye took the touch, not the field";
    } else {
      EXPECT_FALSE(ScreenDriver::tap("显示"));
    }
    ASSERT_TRUE(ScreenDriver::tap("密码"));
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(ScreenDriver::findByText("显示").size(), c.editing ? 1u : 0u);
  }
  // A view replaced leaves the field.
  auto old = field->rightView();
  field->setRightView(nullptr);
  EXPECT_FALSE(old->superview());
  EXPECT_TRUE(ScreenDriver::findByText("显示").empty());
}

TEST_F(DriverTest, TypesThroughTheHooksAndTapsWhatBecameEnabled) {
  auto refused = ScreenDriver::tap("立即登录");
  EXPECT_FALSE(refused);
  EXPECT_NE(refused.error.find("disabled"), std::string::npos);

  ASSERT_TRUE(ScreenDriver::tap("手机号"));
  EXPECT_TRUE(page->phone->isFirstResponder());
  ASSERT_TRUE(ScreenDriver::type("138a0013800099"));  // the letter and the 12th digit on are refused
  EXPECT_EQ(page->phone->text(), "13800138000");

  ASSERT_TRUE(ScreenDriver::tap("密码"));
  ASSERT_TRUE(ScreenDriver::type("pw😀"));
  EXPECT_EQ(page->password->text(), "pw😀");
  EXPECT_EQ(page->password->selectedRange(), (TextRange{4, 0}));
  ASSERT_TRUE(page->login->enabled());
  ASSERT_TRUE(ScreenDriver::tap("立即登录"));
  EXPECT_EQ(page->logins, 1);
}

TEST_F(DriverTest, DumpShowsTheWindowTreeInTheDocumentedForm) {
  page->password->setText("abc");
  const std::string expected =
      "<Window> (0,0,375,667) level=0 key\n"
      "  <NavigationView> (0,0,375,667)\n"
      "    <View> (0,0,375,667)\n"
      "      <TextField> #7 (16,80,343,44) text=\"\" placeholder=\"手机号\"\n"
      "      <TextField> (16,134,343,44) text=\"•••\" placeholder=\"密码\"\n"
      "      <Button> (16,200,343,50) id=\"login\" title=\"立即登录\" disabled\n"
      "      <Label> (16,260,343,20) text=\"忘记密码?\"\n"
      "    <NavigationBar> (0,20,375,44)\n"
      "      <Label> (170.5,0,34,44) text=\"登录\"\n";
  EXPECT_EQ(ScreenDriver::dump(), expected);
}

// A scroll view moved by a finger, or lifted by the page, says where its
// content stands; one at rest prints as before, and the rest of the line
// keeps its form.
TEST_F(DriverTest, DumpShowsAScrollViewsOffsetOnlyOnceItMoved) {
  auto scroll = std::make_shared<ScrollView>(Rect{0, 64, 375, 300});
  scroll->setContentSize({375, 900});
  scroll->accessibilityIdentifier = "form";
  page->view()->addSubview(scroll);
  const auto scrollLine = [] {
    const std::string dump = ScreenDriver::dump();
    const auto at = dump.find("<ScrollView>");
    return at == std::string::npos ? dump : dump.substr(at, dump.find('\n', at) - at);
  };
  EXPECT_EQ(scrollLine(), "<ScrollView> (0,64,375,300) id=\"form\"");
  ASSERT_TRUE(TouchInjector::drag(page->view(), {100, 300}, {100, 224}));
  EXPECT_EQ(scrollLine(), "<ScrollView> (0,64,375,300) id=\"form\" offset=0,76");
  scroll->setContentOffset({12.5, 0.25});
  EXPECT_EQ(scrollLine(), "<ScrollView> (0,64,375,300) id=\"form\" offset=12.5,0.25");
  scroll->setContentOffset({0, 0.001});
  EXPECT_EQ(scrollLine(), "<ScrollView> (0,64,375,300) id=\"form\"") << "no offset a reader could see";
}

// Texts from servers reach the dump as they came: nothing in them may drive
// the reader's terminal or break a view's line.
TEST_F(DriverTest, DumpEscapesControlCharactersOfTexts) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"a\nb\r\tc", R"(a\nb\r\tc)"},
      {"\x1b[2J\x1b]0;title\x07", R"(\x1b[2J\x1b]0;title\x07)"},
      {std::string("nul\0del\x7f", 8), R"(nul\x00del\x7f)"},
      {"c1 \xc2\x9b" "31m", R"(c1 \xc2\x9b31m)"},
      {"bad \xff\xfe utf8", R"(bad \xff\xfe utf8)"},
      {R"(quote " and \n as text)", R"(quote \" and \\n as text)"},
      {"忘记密码?", "忘记密码?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    page->hint->setText(c.text);
    const std::string dump = ScreenDriver::dump();
    EXPECT_NE(dump.find("<Label> (16,260,343,20) text=\"" + c.shown + "\"\n"), std::string::npos) << dump;
    for (char ch : dump) {
      EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20) << int(ch);
      EXPECT_NE(ch, '\x7f');
    }
  }
}

TEST_F(DriverTest, AlertsBackAndErrorsThatSayWhatIsOnScreen) {
  auto next = std::make_shared<ViewController>();
  next->setTitle("设置");
  nav->push(next, false);
  EXPECT_EQ(ScreenDriver::findByText("设置").size(), 1u);
  ASSERT_TRUE(ScreenDriver::back());
  advance(ViewController::kTransitionDuration);
  EXPECT_EQ(nav->topViewController(), page);
  auto nothing = ScreenDriver::back();
  EXPECT_FALSE(nothing);
  EXPECT_NE(nothing.error.find("nothing to go back"), std::string::npos);

  std::string answer;
  auto alert = AlertController::make("确认是否退出？", "", AlertController::Style::Alert);
  alert->addAction(AlertAction::make("取消", AlertAction::Style::Cancel, [&](AlertAction&) { answer = "cancel"; }));
  alert->addAction(AlertAction::make("退出", AlertAction::Style::Default, [&](AlertAction&) { answer = "quit"; }));
  page->present(alert, false);
  EXPECT_NE(ScreenDriver::dump().find(
                "<AlertControllerView> (0,0,375,667) alert title=\"确认是否退出？\" message=\"\" actions=[\"取消\"(cancel),\"退出\"]"),
            std::string::npos);
  auto wrong = ScreenDriver::tapAlertButton("确定");
  EXPECT_FALSE(wrong);
  EXPECT_NE(wrong.error.find("\"取消\", \"退出\""), std::string::npos);
  ASSERT_TRUE(ScreenDriver::tapAlertButton("退出"));
  EXPECT_EQ(answer, "quit");
  advance(ViewController::kTransitionDuration);
  EXPECT_FALSE(ScreenDriver::tapAlertButton("退出"));

  auto missing = ScreenDriver::tap("注册");
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.error.find("\"注册\""), std::string::npos);
  EXPECT_NE(missing.error.find("\"立即登录\""), std::string::npos);

  page->view()->endEditing(true);
  auto noInput = ScreenDriver::type("1");
  EXPECT_FALSE(noInput);
  EXPECT_NE(noInput.error.find("手机号"), std::string::npos);
}

// Rows of a list: only the visible ones have cells; a tap selects its row.
struct Rows : TableView::DataSource, TableView::Delegate {
  int count = 30;
  std::vector<int> selected;
  int numberOfRows(TableView&, int) override { return count; }
  std::shared_ptr<TableViewCell> cellForRow(TableView& t, IndexPath ip) override {
    auto cell = t.dequeueReusableCell("row");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, "row");
    cell->textLabel()->setText("row " + std::to_string(ip.row));
    return cell;
  }
  double heightForRow(TableView&, IndexPath ip) override { return ip.row == 0 ? 100 : 50; }
  void didSelectRow(TableView& t, IndexPath ip) override {
    selected.push_back(ip.row);
    t.deselectRow(ip, true);
  }
};

TEST_F(DriverTest, TableRowsAppearAsTheyScrollAndTapsSelectThem) {
  auto table = std::make_shared<TableView>(Rect{0, 64, 375, 300});
  auto rows = std::make_shared<Rows>();
  table->setDataSource(rows);
  table->setDelegate(rows);
  page->view()->addSubview(table);
  table->reloadData();
  EXPECT_DOUBLE_EQ(table->contentSize().height, 100 + 29 * 50);
  EXPECT_EQ(table->visibleCells().size(), 5u);  // 100 + 4 x 50 = 300
  EXPECT_FALSE(ScreenDriver::findByText("row 4").empty());
  EXPECT_TRUE(ScreenDriver::findByText("row 5").empty());

  ASSERT_TRUE(ScreenDriver::tap("row 2"));
  EXPECT_EQ(rows->selected, (std::vector<int>{2}));

  table->scrollToRow({0, 20}, TableView::ScrollPosition::Top, false);
  EXPECT_DOUBLE_EQ(table->contentOffset().y, 100 + 19 * 50);
  EXPECT_TRUE(ScreenDriver::findByText("row 2").empty());
  ASSERT_TRUE(ScreenDriver::tap("row 21"));
  EXPECT_EQ(rows->selected, (std::vector<int>{2, 21}));
  EXPECT_LE(table->visibleCells().size(), 7u);  // cells were reused, not piled up

  // A drag that starts on a row scrolls and selects nothing.
  double before = table->contentOffset().y;
  ASSERT_TRUE(TouchInjector::drag(page->view(), {100, 134}, {100, 94}));
  EXPECT_DOUBLE_EQ(table->contentOffset().y, before + 40);
  EXPECT_EQ(rows->selected.size(), 2u);
  // Nor does a touch on a row that the system cancels.
  ASSERT_TRUE(TouchInjector::began(page->view(), Point{100, 134}));
  ASSERT_TRUE(TouchInjector::cancelled(page->view()));
  EXPECT_EQ(rows->selected.size(), 2u);
}

// Two sections with header and footer views of their own, under a table
// header and above a table footer, as a settings page builds them.
struct Sections : TableView::DataSource, TableView::Delegate {
  int made = 0;
  int numberOfSections(TableView&) override { return 2; }
  int numberOfRows(TableView&, int section) override { return section == 0 ? 2 : 1; }
  std::shared_ptr<TableViewCell> cellForRow(TableView&, IndexPath ip) override {
    auto cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, "cell");
    cell->textLabel()->setText("cell " + std::to_string(ip.section) + "." + std::to_string(ip.row));
    return cell;
  }
  double heightForHeader(TableView&, int section) override { return section == 0 ? -1 : 30; }
  std::shared_ptr<View> viewForHeader(TableView&, int section) override {
    ++made;
    auto label = std::make_shared<Label>(Rect{0, 0, 10, 24});
    label->setText("header " + std::to_string(section));
    return label;
  }
  std::shared_ptr<View> viewForFooter(TableView&, int section) override {
    if (section == 0) return nullptr;
    auto label = std::make_shared<Label>(Rect{0, 0, 10, 12});
    label->setText("footer " + std::to_string(section));
    return label;
  }
};

TEST_F(DriverTest, TableHeadersFootersAndTableFooterStackInOrder) {
  auto table = std::make_shared<TableView>(Rect{0, 64, 375, 600}, TableView::Style::Grouped);
  table->sectionFooterHeight = 8;
  auto sections = std::make_shared<Sections>();
  table->setDataSource(sections);
  table->setDelegate(sections);
  table->setTableHeaderView(std::make_shared<View>(Rect{0, 0, 1, 40}));
  auto logout = std::make_shared<Button>(Rect{0, 0, 1, 60});
  logout->setTitle("退出登录");
  table->setTableFooterView(logout);
  page->view()->addSubview(table);
  table->reloadData();

  // header 40 | h0 24 (its view's height) | rows 44+44 | f0 8 (the table's) |
  // h1 30 (the delegate's) | row 44 | f1 12 (its view's, above 8) | footer 60
  EXPECT_EQ(table->headerView(0)->frame(), (Rect{0, 40, 375, 24}));
  EXPECT_EQ(table->rectForRow({0, 0}), (Rect{0, 64, 375, 44}));
  EXPECT_EQ(table->rectForRow({0, 1}), (Rect{0, 108, 375, 44}));
  EXPECT_EQ(table->footerView(0), nullptr);
  EXPECT_EQ(table->headerView(1)->frame(), (Rect{0, 160, 375, 30}));
  EXPECT_EQ(table->rectForRow({1, 0}), (Rect{0, 190, 375, 44}));
  EXPECT_EQ(table->footerView(1)->frame(), (Rect{0, 234, 375, 12}));
  EXPECT_EQ(logout->frame(), (Rect{0, 246, 375, 60}));
  EXPECT_DOUBLE_EQ(table->contentSize().height, 306);
  EXPECT_FALSE(table->rectForRow({1, 1}));
  EXPECT_FALSE(table->rectForRow({2, 0}));
  EXPECT_EQ(table->headerView(2), nullptr);

  // A reload asks for fresh header views and leaves no stale ones behind.
  table->reloadData();
  table->layoutIfNeeded();
  EXPECT_EQ(sections->made, 4);
  EXPECT_EQ(ScreenDriver::findByText("header 0").size(), 1u);
  EXPECT_EQ(ScreenDriver::findByText("footer 1").size(), 1u);
  EXPECT_EQ(ScreenDriver::findByText("cell 1.0").size(), 1u);
  ASSERT_TRUE(ScreenDriver::tap("退出登录"));  // the footer's button, not a row

  // Swapping the table footer takes the old one off the table.
  table->setTableFooterView(nullptr);
  table->layoutIfNeeded();
  EXPECT_EQ(logout->superview(), nullptr);
  EXPECT_DOUBLE_EQ(table->contentSize().height, 246);
}


// A person can only touch what is on top: a sibling over the button, a
// window above the page, a page with no way back and a field with its own
// keypad all stop the driver, and the message names what is in the way.
TEST_F(DriverTest, ActsOnlyWhereAFingerCould) {
  page->login->setEnabled(true);
  auto overlay = std::make_shared<View>(Rect{0, 190, 375, 70});
  overlay->accessibilityIdentifier = "banner";
  page->view()->addSubview(overlay);
  auto covered = ScreenDriver::tap("立即登录");
  EXPECT_FALSE(covered);
  EXPECT_NE(covered.error.find("covered by <View> id=\"banner\""), std::string::npos) << covered.error;
  EXPECT_FALSE(ScreenDriver::tapView(page->login));
  EXPECT_EQ(page->logins, 0);
  overlay->userInteractionEnabled = false;  // a touch goes through it
  ASSERT_TRUE(ScreenDriver::tap("立即登录"));
  EXPECT_EQ(page->logins, 1);

  // A clear full-screen window above: the page is seen but not touched.
  auto glass = std::make_shared<Window>();
  glass->windowLevel = Window::kLevelAlert;
  glass->show();
  EXPECT_EQ(ScreenDriver::findByText("立即登录").size(), 1u);
  auto underGlass = ScreenDriver::tap("立即登录");
  EXPECT_FALSE(underGlass);
  EXPECT_NE(underGlass.error.find("covered by <Window>"), std::string::npos) << underGlass.error;
  // Opaque, it hides the page from the dump as well.
  glass->backgroundColor = Color::white();
  EXPECT_TRUE(ScreenDriver::findByText("立即登录").empty());
  EXPECT_EQ(ScreenDriver::dump().find("LoginPage"), std::string::npos);
  EXPECT_EQ(ScreenDriver::dump().find("立即登录"), std::string::npos);
  glass->hide();
  EXPECT_EQ(page->logins, 1);

  // A page without a bar and without the back swipe has no way back.
  auto full = std::make_shared<ViewController>();
  full->setTitle("全屏");
  nav->push(full, false);
  nav->setNavigationBarHidden(true, false);
  auto stuck = ScreenDriver::back();
  EXPECT_FALSE(stuck);
  EXPECT_NE(stuck.error.find("\"全屏\" offers no way back"), std::string::npos) << stuck.error;
  EXPECT_EQ(nav->topViewController(), full);
  nav->interactivePopGestureRecognizer()->enabled = true;
  ASSERT_TRUE(ScreenDriver::back());
  advance(ViewController::kTransitionDuration);
  EXPECT_EQ(nav->topViewController(), page);
  nav->setNavigationBarHidden(false, false);

  // A field whose keypad replaces the keyboard takes its keys, not typing.
  page->phone->inputView = std::make_shared<View>(Rect{0, 0, 375, 216});
  ASSERT_TRUE(ScreenDriver::tapView(page->phone));
  auto typed = ScreenDriver::type("123");
  EXPECT_FALSE(typed);
  EXPECT_NE(typed.error.find("own keypad <View>"), std::string::npos) << typed.error;
  EXPECT_EQ(page->phone->text(), "");
}


// One button and one field on a page, each put in a state a finger cannot
// get past; the driver names the state. The untouched scene works, as a
// person would use it.
class RefusalsTest : public UiFixture {
 protected:
  std::shared_ptr<ViewController> page = std::make_shared<ViewController>();
  std::shared_ptr<View> box = std::make_shared<View>(Rect{0, 300, 375, 100});
  std::shared_ptr<Button> button = std::make_shared<Button>(Rect{16, 20, 343, 44});
  std::shared_ptr<TextField> field = std::make_shared<TextField>(Rect{16, 100, 343, 44});
  std::shared_ptr<Window> window;
  int taps = 0;
  void SetUp() override {
    UiFixture::SetUp();
    window = showWindow(page);
    box->accessibilityIdentifier = "box";
    button->setTitle("去投资");
    button->addAction([this](Control&) { ++taps; }, TouchUpInside);
    field->placeholder = "金额";
    box->addSubview(button);
    page->view()->addSubview(box);
    page->view()->addSubview(field);
  }
};

TEST_F(RefusalsTest, EachStateAFingerCannotGetPastIsNamed) {
  const std::string go = "<Button> \"去投资\"";
  struct Case {
    const char* state;
    std::function<void()> make;
    std::string tapViewError;  // "" when the tap works
    std::string tapTextError;  // as tapViewError when empty
  };
  auto scroller = std::make_shared<ScrollView>(Rect{0, 450, 375, 100});
  scroller->accessibilityIdentifier = "list";
  scroller->setContentSize({375, 400});
  const Case cases[] = {
      {"as a person finds it", [] {}, "", ""},
      {"hidden", [&] { button->hidden = true; }, go + " is hidden", "nothing on screen shows \"去投资\""},
      {"in a hidden view", [&] { box->hidden = true; }, go + " is inside a hidden <View> id=\"box\"",
       "nothing on screen shows \"去投资\""},
      {"nearly transparent", [&] { button->alpha = 0.005; },
       go + " has alpha 0.005, below 0.01, so touches pass through", ""},
      {"in a nearly transparent view", [&] { box->alpha = 0.005; },
       go + " is inside <View> id=\"box\" of alpha 0.005, below 0.01, so touches pass through", ""},
      // A view's alpha is its layer's opacity: faded through either, it is faded alike.
      {"faded out through its layer", [&] { button->layer()->opacity = 0; },
       go + " has alpha 0, below 0.01, so touches pass through", "nothing on screen shows \"去投资\""},
      {"in a view faded out through its layer", [&] { box->layer()->opacity = 0; },
       go + " is inside <View> id=\"box\" of alpha 0, below 0.01, so touches pass through",
       "nothing on screen shows \"去投资\""},
      {"half faded through its layer", [&] { button->layer()->opacity = 0.5; }, "", ""},
      {"disabled", [&] { button->setEnabled(false); }, go + " is disabled", ""},
      {"of zero size", [&] { button->setFrame({16, 20, 0, 44}); }, go + " has a zero-size frame (0 x 44)",
       "nothing on screen shows \"去投资\""},
      {"scrolled away",
       [&] {
         scroller->addSubview(button);
         page->view()->addSubview(scroller);
         scroller->setContentOffset({0, 200});
       },
       go + " lies outside the visible bounds of <ScrollView> id=\"list\" (scrolled or clipped away)",
       "nothing on screen shows \"去投资\""},
      {"sticking out of a view that does not clip", [&] { button->setFrame({16, 120, 343, 44}); },
       go + " lies outside the bounds of <View> id=\"box\", where no touch reaches it", ""},
      {"in a view that takes no touches", [&] { box->userInteractionEnabled = false; },
       go + " is inside <View> id=\"box\", whose userInteractionEnabled is NO", ""},
      {"under a view laid over it", [&] {
         auto banner = std::make_shared<View>(Rect{0, 0, 375, 60});
         banner->accessibilityIdentifier = "banner";
         box->addSubview(banner);
       },
       go + " is covered by <View> id=\"banner\"", ""},
      {"under an opaque view drawn after it",
       [&] {
         auto sheet = std::make_shared<View>(Rect{0, 0, 375, 100});
         sheet->accessibilityIdentifier = "sheet";
         sheet->backgroundColor = Color::white();
         box->addSubview(sheet);
       },
       go + " is covered by <View> id=\"sheet\"", "nothing on screen shows \"去投资\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    // A fresh scene per case.
    button->hidden = false;
    button->alpha = 1;
    button->setEnabled(true);
    button->setFrame({16, 20, 343, 44});
    box->hidden = false;
    box->alpha = 1;
    box->userInteractionEnabled = true;
    for (auto& v : std::vector<std::shared_ptr<View>>(box->subviews())) v->removeFromSuperview();
    box->addSubview(button);
    scroller->removeFromSuperview();
    c.make();
    taps = 0;

    auto byView = ScreenDriver::tapView(button);
    auto byText = ScreenDriver::tap("去投资");
    if (c.tapViewError.empty()) {
      EXPECT_TRUE(byView) << byView.error;
      EXPECT_TRUE(byText) << byText.error;
      EXPECT_EQ(taps, 2);
      continue;
    }
    EXPECT_FALSE(byView);
    EXPECT_EQ(byView.error, c.tapViewError);
    EXPECT_FALSE(byText);
    const std::string& textError = c.tapTextError.empty() ? c.tapViewError : c.tapTextError;
    EXPECT_EQ(byText.error.substr(0, textError.size()), textError);
    EXPECT_EQ(taps, 0);
  }
}

// Focus stays on a field switched off while it had it; typing then goes
// nowhere, and the driver says so.
TEST_F(RefusalsTest, AFieldDisabledAfterItTookFocusTakesNoTyping) {
  ASSERT_TRUE(ScreenDriver::tap("金额"));
  ASSERT_TRUE(ScreenDriver::type("1"));
  field->setEnabled(false);
  ASSERT_TRUE(field->isFirstResponder());
  auto typed = ScreenDriver::type("2");
  EXPECT_FALSE(typed);
  EXPECT_EQ(typed.error, "<TextField> \"金额\" is disabled: it takes no typing");
  EXPECT_EQ(field->text(), "1");
  EXPECT_EQ(ScreenDriver::tapView(field).error, "<TextField> \"金额\" is disabled");
}

// An alert is answered through the same hit test as any tap: under a clear
// window above it, the window takes the touch; under an opaque one it is
// not even seen.
TEST_F(RefusalsTest, AnAlertUnderAHigherWindowCannotBeAnswered) {
  int answers = 0;
  auto alert = AlertController::make("确认投资？", "", AlertController::Style::Alert);
  alert->addAction(AlertAction::make("确定", AlertAction::Style::Default, [&](AlertAction&) { ++answers; }));
  page->present(alert, false);
  auto glass = std::make_shared<Window>();
  glass->windowLevel = Window::kLevelAlert;
  glass->show();

  for (auto refused : {ScreenDriver::tapAlertButton("确定"), ScreenDriver::tap("确定")}) {
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.error.find("is covered by <Window>"), std::string::npos) << refused.error;
  }
  glass->backgroundColor = Color::white();
  auto unseen = ScreenDriver::tapAlertButton("确定");
  EXPECT_FALSE(unseen);
  EXPECT_EQ(unseen.error.find("no alert on screen"), 0u) << unseen.error;
  EXPECT_EQ(answers, 0);

  glass->hide();
  ASSERT_TRUE(ScreenDriver::tapAlertButton("确定"));
  EXPECT_EQ(answers, 1);
}

// A card that hears each phase of a touch and passes it on up the chain,
// doing something with it on the way when it acts.
class PassingOnCard : public View {
 public:
  PassingOnCard(Rect frame, bool acts, std::function<void()> lifted)
      : View(frame), acts_(acts), lifted_(std::move(lifted)) {}
  void touchesBegan(const std::vector<Touch>& touches) override {
    View::touchesBegan(touches);
    if (acts_) actedOnTouch();
  }
  void touchesEnded(const std::vector<Touch>& touches) override {
    View::touchesEnded(touches);
    if (!acts_) return;
    actedOnTouch();
    lifted_();
  }

 private:
  bool acts_;
  std::function<void()> lifted_;
};

// A text that takes no touch works what was made to be touched there: the
// control it is the title of, a tap area its own parent laid over it, a
// list that holds it, or a view holding it that acts on the touch. Any
// other control over it covers it, and a page that does nothing with the
// touch leaves the tap unanswered.
TEST_F(RefusalsTest, ATextWorksOnlyWhatWasMadeToBeTouchedThere) {
  auto label = std::make_shared<Label>(Rect{16, 10, 200, 20});
  label->setText("风险提示");
  box->addSubview(label);
  int worked = 0;
  auto counting = [&](Rect frame) {
    auto c = std::make_shared<Control>(frame);
    c->addAction([&](Control&) { ++worked; }, TouchUpInside);
    return c;
  };
  struct Case {
    const char* where;
    std::function<void()> make;
    std::string error;
  };
  const Case cases[] = {
      {"on the bare page", [] {}, "nothing at (116, 320) takes the touch for <Label> \"风险提示\""},
      {"as the title inside a control",
       [&] {
         auto row = counting({0, 0, 375, 40});
         box->addSubview(row);
         row->addSubview(label);
       },
       ""},
      {"under the tap area its parent laid over it", [&] { box->addSubview(counting({0, 0, 375, 40})); }, ""},
      {"under the tap area laid over the view that holds it",
       [&] {
         auto line = std::make_shared<View>(Rect{0, 0, 375, 40});
         box->addSubview(line);
         line->addSubview(label);
         box->addSubview(counting({0, 0, 375, 40}));
       },
       ""},
      {"under a bar's control from elsewhere on the page",
       [&] {
         auto bar = std::make_shared<View>(Rect{0, 300, 375, 40});
         auto tabs = std::make_shared<SegmentedControl>(std::vector<std::string>{"详情", "记录"}, Rect{0, 0, 375, 40});
         bar->addSubview(tabs);
         page->view()->addSubview(bar);
       },
       "<Label> \"风险提示\" is covered by <SegmentedControl> \"详情\""},
      {"in a card that acts on the touch and passes it on",
       [&] {
         auto card = std::make_shared<PassingOnCard>(Rect{0, 0, 375, 40}, true, [&] { ++worked; });
         box->addSubview(card);
         card->addSubview(label);
       },
       ""},
      {"in a card that only passes the touch on",
       [&] {
         auto card = std::make_shared<PassingOnCard>(Rect{0, 0, 375, 40}, false, [&] { ++worked; });
         box->addSubview(card);
         card->addSubview(label);
       },
       "nothing at (116, 320) takes the touch for <Label> \"风险提示\""},
      {"in a card that acts on the touch, under a bar's control",
       [&] {
         auto card = std::make_shared<PassingOnCard>(Rect{0, 0, 375, 40}, true, [&] { ++worked; });
         box->addSubview(card);
         card->addSubview(label);
         auto bar = std::make_shared<View>(Rect{0, 300, 375, 40});
         bar->addSubview(std::make_shared<SegmentedControl>(std::vector<std::string>{"详情", "记录"}, Rect{0, 0, 375, 40}));
         page->view()->addSubview(bar);
       },
       "<Label> \"风险提示\" is covered by <SegmentedControl> \"详情\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    for (auto& v : std::vector<std::shared_ptr<View>>(page->view()->subviews())) v->removeFromSuperview();
    for (auto& v : std::vector<std::shared_ptr<View>>(box->subviews())) v->removeFromSuperview();
    page->view()->addSubview(box);
    box->addSubview(label);
    c.make();
    worked = 0;
    auto tapped = ScreenDriver::tap("风险提示");
    EXPECT_EQ(tapped.error, c.error);
    EXPECT_EQ(worked, c.error.empty() ? 1 : 0);
  }
}

// A new process start finds an empty screen, whatever the old one showed.
TEST_F(DriverTest, RestartClearsTheScreen) {
  ASSERT_TRUE(ScreenDriver::tapView(page->phone));
  ASSERT_TRUE(Keyboard::shared().isVisible());
  ViewAnimation::animate(0.3, [] {});
  ASSERT_FALSE(ScreenDriver::dump().empty());
  restart();
  EXPECT_EQ(ScreenDriver::dump(), "");
  EXPECT_TRUE(Application::shared().windows().empty());
  EXPECT_EQ(Application::shared().keyWindow(), nullptr);
  EXPECT_EQ(Responder::currentFirstResponder(), nullptr);
  EXPECT_FALSE(Keyboard::shared().isVisible());
  EXPECT_TRUE(ViewAnimation::records().empty());
  EXPECT_FALSE(ScreenDriver::tap("立即登录"));
}

}  // namespace
}  // namespace qf::uikit::test

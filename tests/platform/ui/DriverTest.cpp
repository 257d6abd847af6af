#include <gtest/gtest.h>

#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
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

}  // namespace
}  // namespace qf::uikit::test

/*
 * Covers the country code list, both opened from the login form and presented on its own.
 * openChooser() passes in a list, or none to force a fetch, together with a block that records the
 * choice; the JSON helpers build the replies the server gives. The tests then check which row is
 * marked, which requests go out and in what order, and how a choice reaches the login form and the
 * user manager. The manager's current country and lists are shared state, so several tests set
 * them before opening a chooser.
 */
#include <gtest/gtest.h>

#include "accountkit/ui/flow/RQASCountryCodeTableViewCell.h"
#include "accountkit/ui/flow/RQASCountryCodeViewController.h"
#include "tests/accountkit/ui/LoginFlowFixture.h"

namespace qf::accountkit::ui::test {
namespace {

class CountryCodeChooserTest : public LoginFlowFixture {
 protected:
  // Gives null at whichever step fails: no kit navigation, nothing presented, or another screen on
  // top. Tests use that null to show that the chooser has closed.
  std::shared_ptr<RQASCountryCodeViewController> presentedChooser() {
    auto kit = kitNavigation();
    auto nav = std::dynamic_pointer_cast<uikit::NavigationController>(kit ? kit->presentedViewController() : nullptr);
    return nav ? std::dynamic_pointer_cast<RQASCountryCodeViewController>(nav->topViewController()) : nullptr;
  }
  // A chooser opened on its own, as its openers do, with `codes`.
  std::shared_ptr<RQASCountryCodeViewController> openChooser(
      std::optional<RQASCountryCodeViewController::Continents> codes) {
    // Cleared on each opening, so an empty list afterwards means that this chooser never called
    // its block. chosenWhileShown is not cleared and keeps growing.
    chosen.clear();
    auto chooser = RQASCountryCodeViewController::initFromNibWithCountryCodes(
        std::move(codes), [this](const std::shared_ptr<RQASCountryCodeModel>& m) {
          chosen.push_back(m ? m->countryId : "<nil>");
          // Notes whether the chooser is still up when the block runs, which is how the order of
          // calling and closing is checked.
          chosenWhileShown.push_back(host->presentedViewController() != nullptr);
        });
    RQASBaseViewController::presentInNewNavigation(chooser, host.get());
    finishAnimations();
    window->layoutIfNeeded();
    return chooser;
  }
  std::shared_ptr<RQASCountryCodeTableViewCell> cell(const std::shared_ptr<RQASCountryCodeViewController>& c,
                                                     uikit::IndexPath ip) {
    // Pending layout is done first, so the table has its current rows when the cell is asked for.
    window->layoutIfNeeded();
    return std::dynamic_pointer_cast<RQASCountryCodeTableViewCell>(c->countryCodeTable()->cellForRow(ip));
  }
  // A mark is a background colour that isn't fully transparent. A missing cell or colour counts as
  // unmarked.
  static bool marked(const std::shared_ptr<RQASCountryCodeTableViewCell>& cell) {
    return cell && cell->backGroundView->backgroundColor && cell->backGroundView->backgroundColor->alpha > 0;
  }
  // The keys are those of the server's reply, so "contries" has to stay spelled this way.
  static json continent(const std::string& name, const json& countries) { return {{"continent", name}, {"contries", countries}}; }
  static json row(const std::string& name, const std::string& code, const std::string& id) {
    return {{"name", name}, {"flag_url", "https://flags.example/" + id + ".png"}, {"code", code}, {"countryId", id}, {"sso_url", ""}};
  }
  void serveCountries(const json& bean) { server().route("/sdkAccount/getCountry", json{{"status", 1}, {"bean", bean}}); }
  // Keeps the order of the two country requests and leaves out other traffic, so a test can
  // compare the sequence directly.
  std::vector<std::string> lookups() {
    std::vector<std::string> out;
    for (const auto& r : server().operations())
      if (r.path == "/sdkAccount/getCurCountryInfo" || r.path == "/sdkAccount/getCountry") out.push_back(r.path);
    return out;
  }

  std::vector<std::string> chosen;
  std::vector<bool> chosenWhileShown;
};

TEST_F(CountryCodeChooserTest, OpensFromTheButtonAndTheFlagInItsOwnNavigation) {
  openLogin();
  typeInto(login->accountTextField(), "1");
  tap(login->moreCountryBtn());
  auto chooser = presentedChooser();
  ASSERT_TRUE(chooser);
  EXPECT_EQ(chooser->title(), "国家/地区");
  EXPECT_EQ(chooser->countryCodeTable()->numberOfSections(), 1);
  ASSERT_TRUE(ScreenDriver::tapView(visibleById("nav_dismiss_button")));
  finishAnimations();
  EXPECT_FALSE(presentedChooser());
  tap(login->countryImageView());
  EXPECT_TRUE(presentedChooser());
}

TEST_F(CountryCodeChooserTest, MarksTheCountryInUseByCodeAndName) {
  serveCountries(json::array({continent("美洲", json::array({row("美国", "001", "US"), row("加拿大", "001", "CA"),
                                                            row("多米尼加", "1809", "DO")})),
                              continent("亚洲", json::array({row("中国", "0086", "CN")}))}));
  // No current country: the China row of code 0086 is marked.
  RQASUserManager::registerWithPlatform(std::string(accountkit::test::kPlatform), "ZZ", "zh-cn");
  // Lets the requests started by registering finish, so that the list read below is the one served
  // above.
  settle();
  // "ZZ" is the id of no country in the list, which leaves the manager without a current one.
  ASSERT_FALSE(RQASUserManager::defaultUserManager().currentCountryCodeModel());
  auto chooser = openChooser(RQASUserManager::defaultUserManager().continentCountryCodes());
  EXPECT_FALSE(marked(cell(chooser, {0, 0})));
  EXPECT_TRUE(marked(cell(chooser, {1, 0})));
  // Codes show with "+" only in place of a leading "00".
  EXPECT_EQ(cell(chooser, {0, 0})->codeLabel->text(), "+1");
  // "001" becomes "+1" and "0086" becomes "+86", but "1809" has no leading "00" and is shown
  // unchanged.
  EXPECT_EQ(cell(chooser, {0, 2})->codeLabel->text(), "1809");
  EXPECT_EQ(cell(chooser, {1, 0})->codeLabel->text(), "+86");
  // Only a section's first row shows the line over it.
  EXPECT_TRUE(cell(chooser, {0, 0})->topSeparateView->hidden == false);
  EXPECT_TRUE(cell(chooser, {0, 1})->topSeparateView->hidden);
  host->dismiss(false, nullptr);
  finishAnimations();

  // Two countries sharing a code: only the one of the same name.
  auto canada = RQASUserManager::defaultUserManager().continentCountryCodes()->at(0)->countries.at(1);
  // Canada shares code 001 with the United States, so matching by code alone would mark the wrong
  // row. Once a country is set, the China row also loses its default mark.
  RQASUserManager::defaultUserManager().setCurrentCountryCodeModel(canada);
  chooser = openChooser(RQASUserManager::defaultUserManager().continentCountryCodes());
  EXPECT_FALSE(marked(cell(chooser, {0, 0})));
  EXPECT_TRUE(marked(cell(chooser, {0, 1})));
  EXPECT_FALSE(marked(cell(chooser, {1, 0})));
  // The China row is the last one laid out, so its flag is the last picture requested.
  EXPECT_EQ(images->requests().back().url, "https://flags.example/CN.png");
}

TEST_F(CountryCodeChooserTest, TheListIsFetchedOnlyWhenMissing) {
  auto& manager = RQASUserManager::defaultUserManager();
  ASSERT_TRUE(manager.currentCountryInfoModel());
  ASSERT_TRUE(manager.continentCountryCodes());
  // Missing country info triggers both requests, even when a list was handed in; with info
  // present, only a missing list is fetched. A refused info request doesn't stop the list request
  // after it. That case comes last because its refusal stays routed.
  struct Case {
    const char* name;
    bool info;
    bool list;
    bool infoFails;
    std::vector<std::string> requests;
    const char* toast;
  } cases[] = {
      {"info and list", true, true, false, {}, ""},
      {"info, no list", true, false, false, {"/sdkAccount/getCountry"}, ""},
      {"no info", false, true, false, {"/sdkAccount/getCurCountryInfo", "/sdkAccount/getCountry"}, ""},
      {"no info, failing", false, true, true, {"/sdkAccount/getCurCountryInfo", "/sdkAccount/getCountry"}, "no info"},
  };
  // Kept aside because the loop clears the manager's info and needs it back for other passes.
  auto info = manager.currentCountryInfoModel();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    manager.setCurrentCountryInfoModel(c.info ? info : std::nullopt);
    if (c.infoFails) server().route("/sdkAccount/getCurCountryInfo", refusal(3, "no info"));
    // Earlier requests stay in the record, so only those after this point are compared.
    size_t before = lookups().size();
    auto chooser = openChooser(c.list ? manager.continentCountryCodes() : std::nullopt);
    settle();
    auto all = lookups();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()), c.requests);
    // The failure's message shows before the list arrives.
    EXPECT_EQ(toastOnScreen(), c.toast);
    window->layoutIfNeeded();
    EXPECT_EQ(chooser->countryCodeTable()->numberOfSections(), 1);
    host->dismiss(false, nullptr);
    finishAnimations();
  }
}

TEST_F(CountryCodeChooserTest, AnEmptyOrMalformedListGivesNoSections) {
  auto& manager = RQASUserManager::defaultUserManager();
  // Three shapes: an empty array, a string where an array belongs, and an array holding a number
  // and a continent without countries. None may produce a row.
  for (const json& bean : {json::array(), json("x"), json::array({json(3), continent("空", json::array())})}) {
    serveCountries(bean);
    // Passing no list makes the chooser fetch the one just routed.
    auto chooser = openChooser(std::nullopt);
    settle();
    window->layoutIfNeeded();
    int rows = 0;
    for (int s = 0; s < chooser->countryCodeTable()->numberOfSections(); ++s)
      rows += chooser->countryCodeTable()->numberOfRows(s);
    EXPECT_EQ(rows, 0) << bean.dump();
    host->dismiss(false, nullptr);
    finishAnimations();
  }
  (void)manager;
}

TEST_F(CountryCodeChooserTest, ChoosingCallsTheBlockThenCloses) {
  auto chooser = openChooser(RQASUserManager::defaultUserManager().continentCountryCodes());
  ASSERT_TRUE(ScreenDriver::tap("日本")) << ScreenDriver::dump();
  finishAnimations();
  EXPECT_EQ(chosen, std::vector<std::string>{"JP"});
  // The block ran while the chooser was still presented, so the closing came after it.
  EXPECT_EQ(chosenWhileShown, std::vector<bool>{true});
  EXPECT_FALSE(host->presentedViewController());
  EXPECT_EQ(chooser->selectedModel()->countryId, "JP");

  openChooser(RQASUserManager::defaultUserManager().continentCountryCodes());
  ASSERT_TRUE(ScreenDriver::tapView(visibleById("nav_dismiss_button")));
  finishAnimations();
  // Closing with the button must not call the block, not even with a null model, which would have
  // been recorded as "<nil>".
  EXPECT_TRUE(chosen.empty());
  EXPECT_FALSE(host->presentedViewController());
}

TEST_F(CountryCodeChooserTest, ANewCountryBecomesCurrentAndTheSameChangesNothing) {
  // The refusal keeps the login form open, so the country can be chosen a second time.
  server().route("/SdkAccount/login", refusal(1, "refused"));
  openLogin();
  typeInto(login->accountTextField(), "9012345678");
  tap(login->moreCountryBtn());
  ASSERT_TRUE(ScreenDriver::tap("日本")) << ScreenDriver::dump();
  finishAnimations();
  auto& manager = RQASUserManager::defaultUserManager();
  ASSERT_TRUE(manager.currentCountryCodeModel());
  EXPECT_EQ(manager.currentCountryCodeModel()->countryId, "JP");
  EXPECT_EQ(login->currentModel()->countryId, "JP");
  EXPECT_EQ(images->requests().back().url, "f/jp.png");
  // A picture that no flag request would supply. If choosing the same country again reloaded the
  // flag, it would be replaced.
  auto sentinel = uikit::Image::solid(uikit::Color::rgb(1, 2, 3), {4, 4});
  login->countryImageView()->setImage(sentinel);

  typeInto(login->passwordTextField(), kPassword);
  tap(login->loginButton());
  served();
  // The chosen country's code goes in front of the typed number: 0081 and 9012345678.
  EXPECT_EQ(sent("/SdkAccount/login").back()["loginname"], "00819012345678");

  tap(login->moreCountryBtn());
  ASSERT_TRUE(ScreenDriver::tap("日本")) << ScreenDriver::dump();
  finishAnimations();
  EXPECT_EQ(login->countryImageView()->image(), sentinel);
  EXPECT_EQ(manager.currentCountryCodeModel()->countryId, "JP");
}

}  // namespace
}  // namespace qf::accountkit::ui::test

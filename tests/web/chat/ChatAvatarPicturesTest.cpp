/*
 * Puts a text row and a picture row of one user into a window and checks that both end up with the
 * same avatar after a single download. The fixture builds the page and window that the rows hang
 * from, and the test saves the user before any row is given its model. The result is read from the
 * screen dump, which is polled until the served picture appears twice.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "accountkit/service/RQASUserManager.h"
#include "accountkit/service/RQUserModel.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/support/net/NetworkCoreFixture.h"
#include "tests/support/net/ServedPictures.h"
#include "web/chat/ZQRChatAcceptModel.h"
#include "web/chat/ZQRChatItemCell.h"
#include "web/chat/ZQRPicSHowCell.h"

namespace qf::web::chat {
namespace {

using uikit::driver::ScreenDriver;

// The user's avatar in the chat's own text rows and picture rows, fetched by
// the app's loader from a loopback server.
class ChatAvatarPicturesTest : public network::testing::NetworkCoreFixture {
 protected:
  void SetUp() override {
    NetworkCoreFixture::SetUp();
    uikit::Application::reset();
    page = std::make_shared<uikit::ViewController>();
    window = std::make_shared<uikit::Window>(uikit::Screen::bounds());
    window->setRootViewController(page);
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    // The user manager is reached through a static accessor, so a user left logged in here could
    // be seen by later tests.
    accountkit::RQASUserManager::defaultUserManager().logout();
    window.reset();
    page.reset();
    uikit::Application::reset();
    NetworkCoreFixture::TearDown();
  }

  std::shared_ptr<uikit::ViewController> page;
  std::shared_ptr<uikit::Window> window;
};

TEST_F(ChatAvatarPicturesTest, TheUsersTextAndPictureRowsShowTheAvatarTheServerSends) {
  qf::testing::RealImageLoader real;
  // Of the three addresses the user gets, just a200 has a route, and it is the one both rows are
  // expected to show.
  restServer().route("/a200.png", qf::testing::pictureReply(80, 80));
  const std::string base = restServer().baseUrl();
  auto user = std::make_shared<accountkit::RQUserModel>(accountkit::RQUserModel::initWithDictionary(
      {{"uid", "u1"}, {"picture", base + "/a300.png," + base + "/a200.png," + base + "/a70.png"}}));
  accountkit::RQASUserManager::defaultUserManager().saveUser(user, "token", "token");

  auto text = ZQRChatAcceptModel::make();
  text->type = ZQRChatAcceptModel::kTypeCustomer;
  text->setContent("你好");
  text->setSendSucessState(1);
  auto textRow = ZQRChatItemCell::load();
  textRow->setFrame({0, 80, uikit::Screen::width(), ZQRChatItemCell::heightForModel(*text, uikit::Screen::width() - 110)});
  textRow->setModle(text);
  page->view()->addSubview(textRow);

  auto picture = ZQRChatAcceptModel::make();
  picture->type = ZQRChatAcceptModel::kTypeCustomer;
  picture->saveData(uikit::Image::solid(uikit::Color::white(), {40, 30}));
  picture->setSendSucessState(1);
  auto pictureRow = ZQRPicSHowCell::load();
  pictureRow->setModle(picture);
  page->view()->addSubview(pictureRow);
  window->layoutIfNeeded();

  const std::string shown = qf::testing::shownPicture(80, 80, base + "/a200.png");
  // Counts matches in a fresh dump on each call; the search resumes one character past the last
  // match, so the second row's picture is found too.
  auto count = [&] {
    const std::string dump = ScreenDriver::dump();
    size_t n = 0;
    for (size_t at = dump.find(shown); at != std::string::npos; at = dump.find(shown, at + 1)) ++n;
    return n;
  };
  EXPECT_TRUE(qf::testing::pumpUntil([&] { return count() == 2; })) << ScreenDriver::dump();
  EXPECT_EQ(textRow->imageRight->image(), pictureRow->imageHead->image());
  // A total of one also means that a300 and a70 were not requested.
  EXPECT_EQ(restServer().requestCount(), 1u) << "one download for both rows";
}

}  // namespace
}  // namespace qf::web::chat

/*
 * Gives card tests a logged-in session whose servers say what the test scripts. Backend replies
 * come from one table searched by path prefix, photo uploads go to a loopback TLS server, and
 * alerts are collected in a recorder for later reading. The server handlers and the test's helper
 * methods share the reply table and the upload counters, so both sides take the same mutex.
 */
#include "tests/features/cards/ChangeFlowFixture.h"

#include <gtest/gtest.h>

#include "network/UiComponents.h"
#include "platform/media/ImageCodec.h"
#include "platform/settings/AppSettings.h"
#include "platform/runtime/UserDefaults.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "features/cards/base/ZQRBankCardNet.h"

namespace qf::cards::test {

using qf::testing::RecordedRequest;
using qf::testing::Reply;

void ChangeFlowFixture::SetUp() {
  SessionFixture::SetUp();
  ui = std::make_shared<network::testing::RecordingUiComponents>();
  network::setUiComponents(ui);
  // Standard defaults outlive a single test, so a region list cached by an earlier one is dropped
  // first.
  platform::UserDefaults::standard().removeObjectForKey(ZQRBankCardNet::kRegionCacheKey);
  fileServer = qf::testing::LoopbackServer::tls(certificate());
  fileServer->route("/fdfs/uploadfile/", [this](const RecordedRequest&) {
    std::lock_guard lock(mutex_);
    // Refusals are used up before successes: after failUploads(2) two uploads get success false,
    // and the third gets p1.jpg, because a refused upload does not advance the number.
    if (failing_ > 0) {
      --failing_;
      return Reply::json({{"success", false}});
    }
    ++uploads_;
    return Reply::json({{"success", true}, {"url", "https://files.test/p" + std::to_string(uploads_) + ".jpg"}});
  });
  // This is a copy, so the edits below take effect only through setShared.
  auto settings = platform::AppSettings::shared();
  settings.fileServer = "https://" + fileServer->hostAndPort();
  settings.secrets.fileUploadSignKey = "0123456789abcdef0123456789abcdef";
  platform::AppSettings::setShared(settings);
  // Routing and replies come before the tabs and the login, so that requests set off by these find
  // answers instead of the 404 fallback.
  routeBackend();
  user(true, false);
  answer("/api/user/myCards/", ok(cardList()));
  answer("/api/extra/map", ok({{"provinces",
                                 {{{"name", "北京"}, {"citys", {{{"name", "北京市"}}}}},
                                  {{"name", "广东"}, {"citys", {{{"name", "广州"}}, {{"name", "深圳"}}}}},
                                  {{"name", "台湾"}, {"citys", nlohmann::json::array()}}}}}));
  makeTabs();
  logIn("u1", "tk123");
  settle();
}

void ChangeFlowFixture::routeBackend() {
  backend().setDefault([this](const RecordedRequest& request) {
    std::lock_guard lock(mutex_);
    const Reply* best = nullptr;
    size_t bestLength = 0;
    for (const auto& [prefix, reply] : replies_) {
      // A prefix counts only at the start of the path. Because of >=, even an empty prefix can
      // match as a catch-all; otherwise ties cannot occur, since two different prefixes of equal
      // length cannot both start one path.
      if (request.path.rfind(prefix, 0) == 0 && prefix.size() >= bestLength) {
        best = &reply;
        bestLength = prefix.size();
      }
    }
    // The reply is copied out while the lock is held, so a later answer() cannot change it midway.
    if (best) return *best;
    return Reply::json({{"result", 0}, {"code", 404}, {"message", "no such route"}}, 404);
  });
}

void ChangeFlowFixture::TearDown() {
  network::setUiComponents(nullptr);
  // The upload handler uses mutex_ and the counters, which are declared after fileServer and would
  // be destroyed before it, so the server has to go here.
  fileServer.reset();
  SessionFixture::TearDown();
}

Reply ChangeFlowFixture::ok(const nlohmann::json& data) {
  return Reply::json({{"result", 1}, {"code", 0}, {"data", data}});
}

Reply ChangeFlowFixture::failure(const std::string& message, int code) {
  return Reply::json({{"result", 0}, {"code", code}, {"message", message}});
}

void ChangeFlowFixture::answer(const std::string& prefix, Reply reply) {
  std::lock_guard lock(mutex_);
  replies_[prefix] = std::move(reply);
}

void ChangeFlowFixture::user(bool tradePassword, bool changing) {
  // Flags are counted from the right, starting at 1: the sixth is the trade password, the eighth a
  // change under way. With only the trade password the string is 0000000000100000.
  std::string flags(16, '0');
  if (tradePassword) flags[16 - 6] = '1';
  if (changing) flags[16 - 8] = '1';
  answer("/api/user/userInfo/", ok({{"userProperties", flags}, {"realUserName", "张三"}, {"cardId", "110101199001011234"}}));
}

nlohmann::json ChangeFlowFixture::cardList(size_t count) {
  const nlohmann::json all = nlohmann::json::array(
      {{{"id", 11}, {"bankName", "工商银行"}, {"bankCode", "ICBC"}, {"bankCardNoMask", "6222****1234"}, {"bankCardType", "DEBIT"}},
       {{"id", 12}, {"bankName", "招商银行"}, {"bankCode", "CMB"}, {"bankCardNoMask", "6225****5678"}, {"bankCardType", "DEBIT"}},
       {{"id", 13}, {"bankName", "农业银行"}, {"bankCode", "ABC"}, {"bankCardNoMask", "6228****9012"}, {"bankCardType", "CREDIT"}}});
  // Starting from an explicit array makes cardList(0) an empty list and not null; a count above
  // three gives all three.
  nlohmann::json list = nlohmann::json::array();
  for (size_t i = 0; i < count && i < all.size(); ++i) list.push_back(all[i]);
  return {{"result", list}};
}

std::vector<RecordedRequest> ChangeFlowFixture::requestsTo(const std::string& prefix) const {
  std::vector<RecordedRequest> out;
  for (const auto& r : const_cast<ChangeFlowFixture*>(this)->backend().requests())
    if (r.path.rfind(prefix, 0) == 0) out.push_back(r);
  return out;
}

std::vector<std::string> ChangeFlowFixture::alerts() const {
  std::vector<std::string> texts;
  for (const auto& alert : ui->alerts) texts.push_back(alert.message);
  return texts;
}

std::shared_ptr<uikit::NavigationController> ChangeFlowFixture::nav() const {
  return std::dynamic_pointer_cast<uikit::NavigationController>(tabs->selectedViewController());
}

std::shared_ptr<uikit::ViewController> ChangeFlowFixture::top() const {
  auto n = nav();
  return n ? n->topViewController() : nullptr;
}

void ChangeFlowFixture::tap(const std::shared_ptr<uikit::View>& view) {
  // An ASSERT leaves only this helper, not the calling test, which carries on with the failure
  // recorded.
  ASSERT_TRUE(view);
  auto result = uikit::driver::ScreenDriver::tapView(view);
  ASSERT_TRUE(result.ok) << result.error;
}

void ChangeFlowFixture::tapText(const std::string& text) {
  auto result = uikit::driver::ScreenDriver::tap(text);
  ASSERT_TRUE(result.ok) << text << ": " << result.error;
}

void ChangeFlowFixture::useScreen(platform::Device::ScreenSize size) {
  // The window takes its frame from the screen bounds, so the device size has to be chosen first.
  platform::Device::current().selectScreen(size);
  window->setFrame(uikit::Screen::bounds());
  settle();
}

void ChangeFlowFixture::failUploads(int count) {
  std::lock_guard lock(mutex_);
  failing_ = count;
}

std::vector<std::shared_ptr<uikit::Image>> ChangeFlowFixture::uploadedImages() const {
  std::vector<std::shared_ptr<uikit::Image>> images;
  for (const auto& r : fileServer->requests())
    images.push_back(platform::media::ImageCodec::shared().decode(std::vector<uint8_t>(r.body.begin(), r.body.end())));
  return images;
}

void ChangeFlowFixture::finish() {
  // Answers arriving here may start a transition; the second on the clock ends it, and the last
  // settle handles what that end sets off.
  settle();
  advance(1);
  settle();
}

}  // namespace qf::cards::test

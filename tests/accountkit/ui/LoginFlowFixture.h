/*
 * Drives the login screen against a scripted account service, for the suites that log in, register
 * or fail to. A test scripts the server's replies, opens the login, taps and types through the
 * helpers, lets the service answer with served(), and then reads the requests, the analytics
 * events or the top screen. The replies are built here too, from user beans and refusals to
 * captcha pictures with their cookie. Everything shared, such as the image loader, is put in place
 * by SetUp after the base fixture's own.
 */
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "accountkit/service/RQASDeviceManager.h"
#include "accountkit/service/RQASUserManager.h"
#include "accountkit/ui/login/RQASLoginViewController.h"
#include "platform/media/ImageCodec.h"
#include "platform/runtime/Device.h"
#include "platform/settings/AppSettings.h"
#include "platform/ui/NavigationController.h"
#include "tests/accountkit/ui/ProfileFixture.h"
#include "tests/support/ui/RecordingImageLoader.h"

namespace qf::accountkit::ui::test {

using Params = std::map<std::string, std::string>;
using nlohmann::json;

// The kit screen fixture with the login screen presented from the host page,
// which counts the host's `completion`; flags go to a recording image loader
// and the kit's web pages to a closed port.
class LoginFlowFixture : public ProfileFixture {
 protected:
  void SetUp() override {
    ProfileFixture::SetUp();
    images = std::make_shared<uikit::RecordingImageLoader>();
    uikit::ImageLoader::setShared(images);
    // `settings` is a copy, so the changed host takes effect only through setShared.
    auto settings = platform::AppSettings::shared();
    settings.accountServiceWebHost = "127.0.0.1:1";
    platform::AppSettings::setShared(settings);
    server().route("/sdkAccount/getProtocol",
                   json{{"status", 1}, {"bean", {{"url", "https://127.0.0.1:1/agreement"}}}});
    secret(kPassword);
    secret(RQAS_md5(kPassword));
    secret(kSsoToken);
    observeSessionNotifications();
  }
  static std::string imageName(const std::shared_ptr<uikit::ImageView>& view) {
    return view ? kitImageName(view->image()) : "";
  }
  // The recording loader goes before the base fixture is torn down, the reverse of SetUp's order.
  void TearDown() override {
    uikit::ImageLoader::setShared(nullptr);
    ProfileFixture::TearDown();
  }

  // Type 0 takes the general presenting call, other types the login screen's own. The completion
  // is set after presenting, and the animation and layout are finished before returning, so a test
  // can tap at once. A test that sets its own completion must do so after this call and count for
  // itself.
  std::shared_ptr<RQASLoginViewController> openLogin(unsigned presentationType = 0) {
    if (presentationType == 0) {
      login = RQASBaseViewController::presentViewControllerFrom<RQASLoginViewController>(host.get());
    } else {
      login = RQASLoginViewController::presentViewControllerWithPresentationType(presentationType, host.get());
    }
    login->completion = [this] { ++completions; };
    finishAnimations();
    window->layoutIfNeeded();
    return login;
  }

  bool kitShowing() const { return host->presentedViewController() != nullptr; }
  std::shared_ptr<uikit::NavigationController> kitNavigation() const {
    return std::dynamic_pointer_cast<uikit::NavigationController>(host->presentedViewController());
  }
  // Null when the kit is closed or when what the host presents is not a navigation controller.
  std::shared_ptr<uikit::ViewController> topScreen() const {
    auto nav = kitNavigation();
    return nav ? nav->topViewController() : nullptr;
  }
  // Null both when no screen shows and when the top one is of another type, so a test asserts the
  // result before using it.
  template <class T>
  std::shared_ptr<T> top() const {
    return std::dynamic_pointer_cast<T>(topScreen());
  }

  // Focuses the field with a tap and types, as a person would.
  static void typeInto(const std::shared_ptr<uikit::View>& field, const std::string& text) {
    // A fatal assertion in a helper returns from the helper alone; the test goes on with its next
    // line, which is why the screen is dumped into the message here.
    ASSERT_TRUE(ScreenDriver::tapView(field)) << ScreenDriver::dump();
    ASSERT_TRUE(ScreenDriver::type(text)) << ScreenDriver::dump();
  }
  void tap(const std::shared_ptr<uikit::View>& view) {
    ASSERT_TRUE(ScreenDriver::tapView(view)) << ScreenDriver::dump();
    finishAnimations();
  }
  void tapText(const std::string& text) {
    ASSERT_TRUE(ScreenDriver::tap(text)) << text << "\n" << ScreenDriver::dump();
    finishAnimations();
  }
  void answer(const std::string& button) {
    ASSERT_TRUE(ScreenDriver::tapAlertButton(button)) << button << "\n" << ScreenDriver::dump();
    finishAnimations();
  }
  // Lets the service answer and the screens move.
  void served() {
    // The order matters: the reply has to arrive first, because it starts the transition that
    // finishAnimations then ends, and the layout places the new screen's views for the next tap.
    settle();
    finishAnimations();
    window->layoutIfNeeded();
  }

  // Keeps the order in which the server lists its requests, so back() is the latest. The vector is
  // empty when nothing was sent, and back() must not be called on it then.
  std::vector<Params> sent(const std::string& path) {
    std::vector<Params> out;
    for (const auto& r : server().operationsOn(path)) out.push_back(accountkit::test::AccountServiceServer::parameters(r));
    return out;
  }
  // Finds paths that begin with the prefix; it serves requests that carry their parameter in the
  // path instead of the body.
  std::vector<std::string> wirePaths(const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& r : server().operations()) {
      std::string p = accountkit::test::AccountServiceServer::wirePath(r);
      if (p.rfind(prefix, 0) == 0) out.push_back(p);
    }
    return out;
  }
  size_t count(const std::string& event) const {
    return static_cast<size_t>(std::count(analytics->names.begin(), analytics->names.end(), event));
  }

  // The next captcha: an image download that sets the captcha id cookie
  // (none when `id` is empty); `body` replaces the PNG image.
  void scriptCaptcha(const std::string& id, std::optional<std::string> body = std::nullopt) {
    // A new path for each scripted captcha, "img/1" and then "img/2", keeps one picture's reply
    // from replacing another's. It has no leading slash because it is joined directly to the base
    // address; the route below adds one.
    std::string path = "img/" + std::to_string(++captchas);
    server().route("/SdkAccount/getCaptcha", json{{"status", 1}, {"bean", {{"url", server().baseUrl() + path}}}});
    std::map<std::string, std::string> headers;
    if (!id.empty()) headers["Set-Cookie"] = "captchaId=" + id + "; Path=/";
    std::string bytes = body ? *body : pngBytes();
    // The bytes and headers are captured by value, since the server calls this handler long after
    // the function has returned.
    server().plainRoute("/" + path, [bytes, headers](const qf::testing::RecordedRequest&) {
      return qf::testing::Reply{200, bytes, "image/png", {headers.begin(), headers.end()}};
    });
  }
  static std::string pngBytes() {
    auto png = platform::media::ImageCodec().encodePNG(*uikit::Image::solid(uikit::Color::rgb(20, 40, 60), {60, 20}));
    return std::string(png.begin(), png.end());
  }
  // Captcha replies no image codec reads: another format, a cut picture, a page.
  struct UnreadablePicture {
    const char* name;
    std::string body;
  };
  static std::vector<UnreadablePicture> unreadablePictures() {
    // Cutting at 30 bytes ends the picture inside its header chunk, as the PNG signature and that
    // chunk take 8 + 25 = 33.
    return {{"gif", "GIF89a\x01\x00\x01\x00"}, {"truncated", pngBytes().substr(0, 30)}, {"html", "<html></html>"}};
  }
  // Counts the picture requests under the path that scriptCaptcha uses, apart from the getCaptcha
  // calls that name the picture's address.
  size_t imageDownloads() {
    size_t n = 0;
    for (const auto& r : server().operations()) n += r.path.rfind("/img/", 0) == 0 ? 1 : 0;
    return n;
  }

  static json userBean(const std::string& uid, const std::string& mobile = "13812345678") {
    return {{"uid", uid}, {"nickname", "nick-" + uid}, {"mobile", mobile}};
  }
  // A login answer of the service with the session token.
  static json loggedIn(const std::string& uid, const std::string& mobile = "13812345678") {
    return {{"status", 1}, {"sso_tk", kSsoToken}, {"bean", userBean(uid, mobile)}};
  }
  // The code is taken as JSON, so a test can pass a number or a string and it goes out in that
  // form.
  static json refusal(const json& code, const std::string& message) {
    return {{"status", 0}, {"errorCode", code}, {"message", message}};
  }

  static constexpr const char* kPassword = "pw-secret-1";
  static constexpr const char* kSsoToken = "sso-token-login-77";
  std::shared_ptr<uikit::RecordingImageLoader> images;
  std::shared_ptr<RQASLoginViewController> login;
  int completions = 0;
  // Numbers the scripted pictures; see scriptCaptcha.
  int captchas = 0;
};

}  // namespace qf::accountkit::ui::test

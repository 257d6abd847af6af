/*
 * Runs the account kit against a loopback TLS server and then judges what the kit sent and logged.
 * SetUp resets the singletons, installs recording doubles, starts the server and points the shared
 * settings at it. A test then scripts routes with scriptStartup(), calls startKit() and may store
 * a user with saveSession(). Log lines, toasts and notification entries collect in the fixture's
 * own vectors. TearDown waits for traffic to end, reads the server's problems, scans the log and
 * only then removes the doubles.
 */
#include "tests/support/accountkit/AccountKitFixture.h"

#include <fstream>
#include <mutex>

#include "accountkit/service/RQASKeychain.h"
#include "accountkit/service/RQASLogger.h"
#include "accountkit/service/RQASNetworkManager.h"
#include "accountkit/service/RQASToastView.h"
#include "accountkit/service/RQASUserManager.h"
#include "accountkit/service/RQASWebScreen.h"
#include "platform/partners/PartnerSdks.h"
#include "platform/runtime/SecureItemStore.h"
#include "platform/settings/AppSettings.h"
#include "tests/support/net/PumpUntil.h"
#include "tracker/AccountKitTracker.h"

namespace qf::accountkit::test {
namespace {

// Held by the log sink while it appends and by TearDown while it scans, so a line logged during
// the scan cannot move logLines under it.
std::mutex gLogMutex;

// Writes into the fixture's toasts through a raw pointer, so it must be uninstalled before the
// fixture dies, as TearDown does. Activity messages get a prefix: "Loading" is kept as
// "busy:Loading".
class RecordingToast : public RQASToastPresenter {
 public:
  explicit RecordingToast(std::vector<std::string>* out) : out_(out) {}
  void showWithMessage(const std::string& message) override { out_->push_back(message); }
  void showActivityIndicatorWithMessage(const std::string& message) override { out_->push_back("busy:" + message); }
  void setEnabledToastType(unsigned) override {}

 private:
  std::vector<std::string>* out_;
};

}  // namespace

void breakSecureStore(const std::filesystem::path& sandboxRoot) {
  platform::SecureItemStore::setSharedStorage(platform::SecureItemStore::Storage::File);
  platform::SecureItem probe;
  platform::SecureItemStore::shared().copy("", "", "", &probe);
  auto folder = sandboxRoot / "Keychain";
  std::filesystem::remove_all(folder);
  // A regular file now holds the folder's name, so the directory cannot simply be created again.
  std::ofstream(folder) << "not a folder";
}

void AccountKitFixture::SetUp() {
  RuntimeFixture::SetUp();
  RQASUserManager::resetShared();
  RQASNetworkManager::resetShared();
  RQASKeychain::setAccessGroup(std::nullopt);
  RQASKeychain::setAccessibilityType(std::nullopt);
  RQASLogger::setLogType(0);
  RQASLogger::setSink([this](const std::string& line) {
    std::lock_guard<std::mutex> lock(gLogMutex);
    logLines.push_back(line);
  });
  RQASToastView::installPresenter(std::make_shared<RecordingToast>(&toasts));
  RQASWebScreen::installPresenter(nullptr);
  platform::partners::PartnerSdks::install({});
  tracker::AccountKitTracker::install(nullptr);

  certificate_ = qf::testing::CertificateFactory::selfSigned();
  qf::testing::CertificateFactory::write(certificate_, sandboxRoot(), "account-service");
  server_ = std::make_unique<AccountServiceServer>(certificate_, kTestSalt);
  RQASNetworkManager::setTrustedCaBundle(certificate_.certFile);
  // Its web host's SSO status page, as web pages of the client reach it:
  // the web login cookie for the token, then on to next_action.
  server_->plainRoute("/user/setUserStatus", [](const qf::testing::RecordedRequest& request) {
    qf::testing::Reply reply = qf::testing::Reply::text("", "text/html", 302);
    const std::string token = request.header("SSOTK");
    // With no token, Max-Age=0 makes the client drop the cookie.
    reply.headers.emplace_back("Set-Cookie", token.empty() ? "ssouid=; Path=/; Max-Age=0" : "ssouid=u; Path=/");
    const std::string next = request.paramMap()["next_action"];
    if (next.rfind("https://", 0) == 0 || next.rfind("http://", 0) == 0) reply.headers.emplace_back("Location", next);
    return reply;
  });

  platform::AppSettings settings;
  settings.accountService = server_->baseUrl();
  settings.secrets.accountTokenSalt = kTestSalt;
  settings.webUserAgent = "TestWebView/1.0";
  settings.accountServiceWebHost = "127.0.0.1:" + std::to_string(server_->port());
  platform::AppSettings::setShared(settings);
  secret(kTestSalt);
}

void AccountKitFixture::TearDown() {
  // A test that stopped while holding replies lets them go before the last settle.
  server_->release();
  // Settling first lets late requests reach the server's checks before problems() and tkValues()
  // are read.
  settle();
  for (const auto& p : server_->problems()) ADD_FAILURE() << "account service: " << p;
  std::vector<std::string> forbidden = secrets_;
  for (const auto& tk : server_->tkValues()) {
    if (tk.empty()) continue;
    forbidden.push_back(tk);
    // A TK is a hash, a dot and a time, and the hash alone is forbidden too: "ab12.1699999990"
    // also bans "ab12".
    forbidden.push_back(tk.substr(0, tk.find('.')));
  }
  {
    std::lock_guard<std::mutex> lock(gLogMutex);
    for (const auto& line : logLines)
      for (const auto& s : forbidden)
        if (!s.empty() && line.find(s) != std::string::npos) ADD_FAILURE() << "a log line carries a secret: " << line;
  }
  observers_.clear();
  RQASLogger::setSink({});
  RQASToastView::installPresenter(nullptr);
  RQASWebScreen::installPresenter(nullptr);
  platform::partners::PartnerSdks::install({});
  tracker::AccountKitTracker::install(nullptr);
  RQASUserManager::resetShared();
  RQASNetworkManager::resetShared();
  RQASNetworkManager::setTrustedCaBundle(std::nullopt);
  server_.reset();
  platform::AppSettings::setShared(platform::AppSettings());
  RuntimeFixture::TearDown();
}

bool AccountKitFixture::pump(const std::function<bool()>& done) { return qf::testing::pumpUntil(done); }

void AccountKitFixture::settle() {
  // Nothing in flight at the transport and nothing queued on the loop.
  qf::testing::pumpUntil([] { return platform::HttpTransport::shared().inFlight() == 0; });
  runUntilIdle();
  // Callbacks run in the first round may send another request, so the wait and the loop run are
  // repeated to take in that follow-up.
  qf::testing::pumpUntil([] { return platform::HttpTransport::shared().inFlight() == 0; });
  runUntilIdle();
}

void AccountKitFixture::scriptStartup(const std::optional<std::string>& ssoUrl) {
  // baseUrl() ends in a slash; cutting the last character gives a default sso_url without one.
  std::string sso = ssoUrl.value_or(server_->baseUrl().substr(0, server_->baseUrl().size() - 1));
  // Routes are matched with their case, so /sdkAccount and /SdkAccount are different paths.
  server_->route("/sdkAccount/getCurCountryInfo",
                 nlohmann::json{{"status", 1},
                                {"bean",
                                 {{"country_id", "CN"}, {"country_name", "中国"}, {"country_code", "0086"}, {"sso_url", sso}}}});
  server_->route("/SdkAccount/getMsgChannel",
                 nlohmann::json{{"status", 1}, {"bean", {{"reg", 10690001}, {"resetpwd", "10690002"}}}});
  server_->route("/SdkAccount/getArea",
                 nlohmann::json{{"status", 1}, {"bean", {{{"province", "广东"}, {"city", {"广州", "深圳"}}}}}});
  server_->route("/sdkAccount/getCountry",
                 nlohmann::json{{"status", 1},
                                {"bean",
                                 {{{"continent", "亚洲"},
                                   {"contries",
                                    {{{"name", "日本"}, {"flag_url", "f/jp.png"}, {"code", "0081"}, {"countryId", "JP"}, {"sso_url", ""}},
                                     {{"name", "中国"}, {"flag_url", "f/cn.png"}, {"code", "0086"}, {"countryId", "CN"}, {"sso_url", sso}}}}}}}});
}

// Call scriptStartup() first: a lookup without a route is answered with status 0 and "no such
// route". The closing settle() lets requests begun by registration finish before the test goes on.
void AccountKitFixture::startKit(const std::string& language) {
  RQASUserManager::setLogType(14);
  RQASUserManager::setToastType(7);
  RQASUserManager::registerWithPlatform(std::string(kPlatform), "CN", language);
  RQASUserManager::setCustomTouchIdInAppSetting(false);
  settle();
}

// The token joins the secrets, so TearDown fails the test if a log line contains it.
void AccountKitFixture::saveSession(const std::string& uid, const std::string& token) {
  secret(token);
  auto user = std::make_shared<RQUserModel>(RQUserModel::initWithDictionary({{"uid", uid}, {"mobile", "13800000000"}}));
  RQASUserManager::defaultUserManager().saveUser(user, token, token);
  runUntilIdle();
}

// The block keeps a reference, so record must outlive the operation. A later call overwrites the
// details while calls goes on counting, which shows a failure reported twice.
RQASFailureBlock AccountKitFixture::recordFailure(FailureRecord& record) {
  return [&record](const std::optional<RQASError>& error, const nlohmann::json& code, const std::string& message) {
    ++record.calls;
    record.error = error;
    record.code = code;
    record.message = message;
  };
}

void AccountKitFixture::observeSessionNotifications() {
  auto& center = platform::NotificationCenter::defaultCenter();
  for (const char* name : {kRQASDidLoginNotification, kRQASDidLogoutNotification, kRQASDidUpdateInfoNotification}) {
    observers_.push_back(center.addObserver(name, nullptr, [this](const platform::Notification& note) {
      // Keeps what follows the last dot; with no dot, npos + 1 wraps to 0 and the name stays
      // whole.
      std::string entry = note.name.substr(note.name.rfind('.') + 1);
      // The pointer form of any_cast gives null for another type instead of throwing, so such a
      // notification is recorded by name alone.
      if (auto user = std::any_cast<std::shared_ptr<RQUserModel>>(&note.object)) {
        entry += ":" + (*user)->uid;
        // What was already stored when the notification went out.
        auto& manager = RQASUserManager::defaultUserManager();
        bool recorded = false;
        if (auto history = manager.keychainHistoryUserInfo())
          for (const auto& r : *history) recorded = recorded || r.uid == (*user)->uid;
        // For uid 7 with a history record and a live login, a name ending in ".DidLogin" gives
        // "DidLogin:7 record session".
        entry += recorded ? " record" : " no-record";
        entry += manager.isUserLogin() ? " session" : " no-session";
      }
      events.push_back(entry);
    }));
  }
}

}  // namespace qf::accountkit::test

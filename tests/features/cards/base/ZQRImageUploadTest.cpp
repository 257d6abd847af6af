/*
 * Runs the bank card photo upload against a loopback TLS server, from the signed address through
 * the JPEG body to the reply's URL, and then the uploader that joins two such uploads into one
 * report. PhotoServer answers on another thread while the test pumps the run loop, so a test can
 * hold a photo, look at the half-finished state and then release it. Photos are told apart by
 * their height after the redraw to 600 wide: 1200x900 becomes 450 high and 1200x600 becomes 300.
 * Failures are read from the alerts that the recording UI components collect.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "features/cards/base/ZQRBankCardNet.h"
#include "features/cards/base/ZQRImageUpload.h"
#include "foundation/NSStringMD5.h"
#include "platform/media/ImageCodec.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "tests/network/RecordingUiComponents.h"
#include "tests/support/net/NetworkCoreFixture.h"

namespace qf::cards {
namespace {

using network::testing::NetworkCoreFixture;
using network::testing::RecordingUiComponents;
using nlohmann::json;
using qf::testing::RecordedRequest;
using qf::testing::Reply;
using Url = std::optional<std::string>;
using Pair = std::pair<Url, Url>;

const std::string kFailed = "上传图片失败";
const std::string kUploadPath = "/fdfs/uploadfile/";

std::shared_ptr<uikit::Image> photo(double width, double height) {
  return uikit::Image::solid(uikit::Color{0.2, 0.4, 0.6, 1}, {width, height});
}

// Splits the query into a map without percent-decoding, so the values compare as they were sent. A
// repeated key fails the test instead of being dropped silently by the map.
std::map<std::string, std::string> queryOf(const std::string& address) {
  std::map<std::string, std::string> pairs;
  const auto mark = address.find('?');
  if (mark == std::string::npos) return pairs;
  std::string query = address.substr(mark + 1);
  size_t start = 0;
  // The bound includes size() so that a trailing "&" yields an empty key, which then makes a
  // comparison with the expected map fail. The last item sets start to size() + 1 and ends the
  // loop.
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    std::string item = query.substr(start, end - start);
    const auto eq = item.find('=');
    // Without "=" eq is npos, so substr(0, eq) takes the whole item as the key and the value is
    // empty.
    EXPECT_TRUE(pairs.emplace(item.substr(0, eq), eq == std::string::npos ? "" : item.substr(eq + 1)).second)
        << "repeated key in " << address;
    start = end + 1;
  }
  return pairs;
}

// The file server answers by the height of the JPEG it receives, so a test
// can hold back or fail one photo of a pair; its URL names that height.
class PhotoServer {
 public:
  Reply answer(const RecordedRequest& request) {
    auto image = platform::media::ImageCodec::shared().decode(
        std::vector<uint8_t>(request.body.begin(), request.body.end()));
    // A body that can't be decoded counts as height -1, which then appears in the URL and matches
    // no expected one.
    const int height = image ? image->pixelHeight() : -1;
    std::unique_lock lock(mutex_);
    // The wait gives up the mutex, so other photos can be answered and release() can get in
    // meanwhile. After two minutes the photo is answered even if still held, which keeps a broken
    // test from hanging for good.
    cv_.wait_for(lock, std::chrono::minutes(2), [&] { return !held_.count(height); });
    if (failing_.count(height)) return Reply::json({{"success", false}});
    return Reply::json({{"success", true}, {"url", "https://files.test/h" + std::to_string(height) + ".jpg"}});
  }
  void hold(int height) {
    std::lock_guard lock(mutex_);
    held_.insert(height);
  }
  void release(int height) {
    {
      // The lock ends before the notify, so a woken handler doesn't run straight into a mutex that
      // is still taken.
      std::lock_guard lock(mutex_);
      held_.erase(height);
    }
    cv_.notify_all();
  }
  void releaseAll() {
    {
      std::lock_guard lock(mutex_);
      held_.clear();
    }
    cv_.notify_all();
  }
  // Marks a height as failing for the rest of the test, as nothing removes it again. The hold is
  // checked first, so a photo can be both held and failed.
  void fail(int height) {
    std::lock_guard lock(mutex_);
    failing_.insert(height);
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::set<int> held_, failing_;
};

// Must build the same text as PhotoServer::answer, since the tests compare the two.
std::string urlFor(int height) { return "https://files.test/h" + std::to_string(height) + ".jpg"; }

class ImageUploadTest : public NetworkCoreFixture {
 protected:
  void SetUp() override {
    NetworkCoreFixture::SetUp();
    uikit::Application::reset();
    ui_ = std::make_shared<RecordingUiComponents>();
    network::setUiComponents(ui_);
    window_ = std::make_shared<uikit::Window>(uikit::Screen::bounds());
    window_->makeKeyAndVisible();
    auto& server = restServer();
    photos_ = std::make_shared<PhotoServer>();
    // The route keeps its own shared pointer, so the photo server lives as long as the handler
    // that uses it.
    server.route(kUploadPath, [photos = photos_](const RecordedRequest& r) { return photos->answer(r); });
    // Only the host and port count; the scheme and path must not leak into the address.
    setSettings([&](platform::AppSettings& s) { s.fileServer = "http://" + server.hostAndPort() + "/base/path"; });
  }
  void TearDown() override {
    // Held handlers must be let go before the base class tears down, or they could stay blocked
    // for up to two minutes.
    photos_->releaseAll();
    network::setUiComponents(nullptr);
    window_.reset();
    uikit::Application::reset();
    NetworkCoreFixture::TearDown();
  }

  std::vector<std::string> alerts() const {
    std::vector<std::string> texts;
    for (const auto& alert : ui_->alerts) texts.push_back(alert.message);
    return texts;
  }

  // Uploads one photo and waits for its callback. Running the loop until idle afterwards gives a
  // wrong second callback the chance to arrive, so the count of 1 means exactly once.
  Url uploadOne(std::shared_ptr<uikit::Image> image) {
    int calls = 0;
    Url got;
    ZQRBankCardNet::upLoadBankCardImage(std::move(image), [&](Url url) {
      ++calls;
      got = std::move(url);
    });
    EXPECT_TRUE(qf::testing::pumpUntil([&] { return calls > 0; }));
    runUntilIdle();
    EXPECT_EQ(calls, 1);
    return got;
  }

  std::shared_ptr<RecordingUiComponents> ui_;
  std::shared_ptr<uikit::Window> window_;
  std::shared_ptr<PhotoServer> photos_;
};

TEST_F(ImageUploadTest, AddressIsSignedOverKeyNameAndTimestampWithoutCarryingTheKey) {
  const std::string key = "0123456789abcdef0123456789abcdef";
  setSettings([&](platform::AppSettings& s) { s.secrets.fileUploadSignKey = key; });
  loop().setWallSeconds(1700000000);
  const auto address = ZQRBankCardNet::post_photo_address();
  ASSERT_TRUE(address);
  // rfind with position 0 can match only at the start, so this is a prefix check.
  EXPECT_EQ(address->rfind("https://" + restServer().hostAndPort() + "/fdfs/uploadfile/?", 0), 0u) << *address;
  EXPECT_EQ(address->find(key), std::string::npos);
  EXPECT_EQ(address->find("key="), std::string::npos);
  const std::map<std::string, std::string> expected{{"filename", "bank.jpeg"},
                                                    {"name", "BINDCARD"},
                                                    {"sign", "814C44994A4D23007141BC4D8A8C5764"},
                                                    {"signtype", "MD5"},
                                                    {"source", "iOS"},
                                                    {"timestamp", "1700000000000"}};
  EXPECT_EQ(queryOf(*address), expected);

  // Milliseconds are cut, not rounded; within one millisecond the address repeats.
  loop().setWallSeconds(1700000000.0019);
  const auto later = ZQRBankCardNet::post_photo_address();
  ASSERT_TRUE(later);
  EXPECT_EQ(queryOf(*later)["timestamp"], "1700000000001");
  // The key goes into the digested text but never into the address, so the server needs its own
  // copy to check the sign.
  EXPECT_EQ(queryOf(*later)["sign"], foundation::md532BitUpper("key=" + key + "&name=BINDCARD&timestamp=1700000000001"));
  EXPECT_EQ(ZQRBankCardNet::post_photo_address(), later);
}

TEST_F(ImageUploadTest, ParameterTextIsJoinedAsGivenOrSortedByUtf16AndDigested) {
  // The JSON object already keeps its keys in byte order, which is why a comes before b here. The
  // number 1 is written as plain text.
  EXPECT_EQ(ZQRBankCardNet::paramStrWithDic({{"b", "2"}, {"a", 1}}, false), "a=1&b=2");
  EXPECT_EQ(ZQRBankCardNet::paramStrWithDic({{"b", "2"}, {"a", 1}}, true), foundation::md532BitUpper("a=1&b=2"));
  // A character beyond the BMP sorts before U+FF61 as UTF-16 code units,
  // though its UTF-8 bytes sort after.
  const json wide{{"\uFF61", "1"}, {"\U00010000", "2"}};
  EXPECT_EQ(ZQRBankCardNet::paramStrWithDic(wide, true), foundation::md532BitUpper("\U00010000=2&\uFF61=1"));
}

TEST_F(ImageUploadTest, PhotoArrivesAsOneOctetStreamJpegRedrawn600Wide) {
  // The height follows the width: 900 * 600 / 1200 = 450.
  EXPECT_EQ(uploadOne(photo(1200, 900)), urlFor(450));
  EXPECT_TRUE(alerts().empty());
  auto seen = restServer().lastRequest();
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->method, "POST");
  EXPECT_EQ(seen->path, kUploadPath);
  EXPECT_TRUE(seen->tls);
  EXPECT_EQ(seen->header("Content-Type"), "application/octet-stream");
  EXPECT_TRUE(seen->parts.empty());
  auto image = platform::media::ImageCodec::shared().decode(std::vector<uint8_t>(seen->body.begin(), seen->body.end()));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelWidth(), 600);
  EXPECT_EQ(image->pixelHeight(), 450);
  // FF D8 is the marker that opens a JPEG, so the body is the bare image with no form wrapping
  // around it.
  EXPECT_EQ(seen->body.substr(0, 2), std::string("\xFF\xD8"));
  EXPECT_EQ(queryOf(seen->target).size(), 6u);
}

// A message appears when the server reports failure or its reply can't be read. A success whose
// URL is missing or isn't text gives no URL and no message, and a URL sent along with a failure is
// ignored.
TEST_F(ImageUploadTest, RepliesGiveTheUrlOrNoneWithAMessageOnlyForFailures) {
  struct Case {
    std::string name;
    Reply reply;
    Url url;
    bool message;
  } cases[] = {
      {"success with url", Reply::json({{"success", true}, {"url", "https://files.test/a.jpg"}}),
       "https://files.test/a.jpg", false},
      {"success false", Reply::json({{"success", false}, {"url", "https://files.test/a.jpg"}}), std::nullopt, true},
      {"not json", Reply::text("<html>busy</html>", "text/html"), std::nullopt, true},
      {"success without url", Reply::json({{"success", true}}), std::nullopt, false},
      {"url not text", Reply::json({{"success", true}, {"url", 42}}), std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui_->alerts.clear();
    // Replaces the PhotoServer route, so the reply no longer depends on the photo's height.
    restServer().route(kUploadPath, c.reply);
    EXPECT_EQ(uploadOne(photo(1200, 900)), c.url);
    EXPECT_EQ(alerts(), c.message ? std::vector<std::string>{kFailed} : std::vector<std::string>{});
  }

  ui_->alerts.clear();
  // Starts a server only to obtain a port and then destroys it, so the upload meets an address
  // where nothing listens.
  auto closed = qf::testing::LoopbackServer::tls(cert_);
  const std::string gone = closed->hostAndPort();
  closed.reset();
  setSettings([&](platform::AppSettings& s) { s.fileServer = "https://" + gone; });
  EXPECT_EQ(uploadOne(photo(1200, 900)), std::nullopt);
  EXPECT_EQ(alerts(), std::vector<std::string>{kFailed});
}

TEST_F(ImageUploadTest, UnusableKeyOrEmptyImageSendsNothingAndFailsAsAnUpload) {
  uploadOne(photo(0, 900));
  uploadOne(photo(1200, 0));
  uploadOne(nullptr);
  EXPECT_EQ(alerts(), std::vector<std::string>(3, kFailed));
  EXPECT_EQ(restServer().requestCount(), 0u);

  ui_->alerts.clear();
  // Has the same length as the key in the signing test but upper-case letters, and that alone
  // makes it unusable.
  const std::string badKey = "0123456789ABCDEF0123456789ABCDEF";
  setSettings([&](platform::AppSettings& s) { s.secrets.fileUploadSignKey = badKey; });
  EXPECT_FALSE(ZQRBankCardNet::post_photo_address());
  EXPECT_EQ(uploadOne(photo(1200, 900)), std::nullopt);
  EXPECT_EQ(alerts(), std::vector<std::string>{kFailed});
  EXPECT_EQ(restServer().requestCount(), 0u);
  // The key is refused twice, by the direct address call and by the upload, yet the setting is
  // reported once. The reports name the setting and must not contain its value.
  int offReports = 0;
  for (const auto& report : runtime().reports()) {
    EXPECT_EQ(report.message.find(badKey), std::string::npos);
    if (report.message.find("secrets.fileUploadSignKey") != std::string::npos) ++offReports;
  }
  EXPECT_EQ(offReports, 1);
}

class PairUploadTest : public ImageUploadTest {
 protected:
  // Each call's reports, in arrival order.
  struct Reports {
    std::vector<Pair> list;
    // The block points back at this object, so a Reports must stay in place and outlive the
    // uploads that report to it.
    ZQRImageUpload::BackBlock block() {
      return [this](Url first, Url second) { list.emplace_back(std::move(first), std::move(second)); };
    }
  };
  std::shared_ptr<ZQRImageUpload> upload_ = std::make_shared<ZQRImageUpload>();
};

TEST_F(PairUploadTest, PairIsReportedOnceInPhotoOrderWhicheverReplyComesFirst) {
  for (bool firstHeld : {true, false}) {
    SCOPED_TRACE(firstHeld ? "second reply first" : "first reply first");
    Reports reports;
    // Holding one height fixes which reply comes first: with 450 held the second photo's URL
    // arrives alone and must wait without a report.
    photos_->hold(firstHeld ? 450 : 300);
    upload_->uploadFirstImg(photo(1200, 900), photo(1200, 600), reports.block());
    ASSERT_TRUE(qf::testing::pumpUntil([&] { return (firstHeld ? upload_->secondUrl() : upload_->firstUrl()).has_value(); }));
    EXPECT_TRUE(reports.list.empty());
    photos_->releaseAll();
    ASSERT_TRUE(qf::testing::pumpUntil([&] { return !reports.list.empty(); }));
    runUntilIdle();
    EXPECT_EQ(reports.list, (std::vector<Pair>{{urlFor(450), urlFor(300)}}));
    // Both URLs are cleared after the report, so the next round of the loop starts the same
    // uploader from an empty state.
    EXPECT_FALSE(upload_->firstUrl());
    EXPECT_FALSE(upload_->secondUrl());
  }
  EXPECT_TRUE(alerts().empty());
}

TEST_F(PairUploadTest, EachFailedPhotoGivesOneMessageAndOneEmptyReport) {
  struct Case {
    std::set<int> failing;
    // The order of the cases matters: 450 keeps failing after the first one, which fits only
    // because the second fails it too.
    size_t expected;
  } cases[] = {{{450}, 1}, {{450, 300}, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    ui_->alerts.clear();
    for (int height : c.failing) photos_->fail(height);
    Reports reports;
    upload_->uploadFirstImg(photo(1200, 900), photo(1200, 600), reports.block());
    // Waiting for no transfers in flight as well makes sure the other photo's reply is in, so a
    // further report would be seen. With only 450 failing, the URL of the 300 photo is not passed
    // on.
    ASSERT_TRUE(qf::testing::pumpUntil([&] { return transport_->inFlight() == 0 && reports.list.size() >= c.expected; }));
    runUntilIdle();
    EXPECT_EQ(reports.list, std::vector<Pair>(c.expected, Pair{}));
    EXPECT_EQ(alerts(), std::vector<std::string>(c.expected, kFailed));
  }
}

TEST_F(PairUploadTest, LaterCallReportsOnlyItsOwnUrlsWhileAnEarlierReplyArrives) {
  Reports earlier, later;
  // Holds the first photo of each call. The earlier pair is 450 and 300 high, the later one 600
  // and 150, so both calls have their second URL and lack the first.
  photos_->hold(450);
  photos_->hold(600);
  upload_->uploadFirstImg(photo(1200, 900), photo(1200, 600), earlier.block());
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return upload_->secondUrl() == urlFor(300); }));
  upload_->uploadFirstImg(photo(1200, 1200), photo(1200, 300), later.block());
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return upload_->secondUrl() == urlFor(150); }));

  photos_->release(450);
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return !earlier.list.empty(); }));
  runUntilIdle();
  EXPECT_TRUE(later.list.empty());
  // The accessors show the latest call's state, so the earlier call's URL must not turn up here
  // even though its own pair was just reported.
  EXPECT_FALSE(upload_->firstUrl());

  photos_->release(600);
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return !later.list.empty(); }));
  runUntilIdle();
  EXPECT_EQ(earlier.list, (std::vector<Pair>{{urlFor(450), urlFor(300)}}));
  EXPECT_EQ(later.list, (std::vector<Pair>{{urlFor(600), urlFor(150)}}));
  EXPECT_TRUE(alerts().empty());
}

TEST_F(PairUploadTest, RepliesAfterTheCallerIsGoneAreDropped) {
  Reports reports;
  photos_->hold(450);
  photos_->hold(300);
  upload_->uploadFirstImg(photo(1200, 900), photo(1200, 600), reports.block());
  // Both requests must have reached the server before the uploader goes, otherwise the test
  // wouldn't cover replies to uploads already under way.
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return restServer().requestCount() == 2; }));
  // Drops the test's only reference. A pending reply that kept the uploader alive would still lead
  // to a report and fail the check below.
  upload_.reset();
  photos_->releaseAll();
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return restServer().requestCount() == 2 && transport_->inFlight() == 0; }));
  // Finished transfers may still have callbacks queued on the loop, so it is drained before
  // checking that none of them reported.
  runUntilIdle();
  EXPECT_TRUE(reports.list.empty());
}

}  // namespace
}  // namespace qf::cards

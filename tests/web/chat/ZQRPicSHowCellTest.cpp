/*
 * Exercises the two chat picture cells, one for portrait pictures and one for the rest, and the
 * upload behind their resend, against a real loopback HTTP server. The fixture puts a recording
 * image loader, the server's address and a session id into process-wide objects, then takes them
 * out again after each test. Most cell tests build a model with a cached picture, put it in a cell
 * on a visible window and drive it by taps. Uploads finish asynchronously, so a test must pump the
 * run loop until the callback or the model's state shows the end. Time-outs are reached by
 * advancing the loop's clock, not by waiting.
 */
#include "web/chat/ZQRPicSHowCell.h"

#include <gtest/gtest.h>

#include <regex>

#include "accountkit/service/RQASUserManager.h"
#include "accountkit/service/RQUserModel.h"
#include "platform/media/ImageCodec.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/support/net/CertificateFactory.h"
#include "tests/support/net/LoopbackServer.h"
#include "tests/support/net/PumpUntil.h"
#include "tests/support/runtime/RuntimeFixture.h"
#include "tests/support/ui/RecordingImageLoader.h"
#include "web/chat/ZQRChatImageUpload.h"
#include "web/chat/ZQRJSObjectManagement.h"
#include "web/chat/ZQRPicShowHengCell.h"

namespace qf::web::chat {
namespace {

using qf::testing::LoopbackServer;
using qf::testing::Reply;
using uikit::driver::ScreenDriver;
using ModelPtr = std::shared_ptr<ZQRChatAcceptModel>;

// Colours vary with position so that pictures are not flat. The casts wrap past 255: at x = 39 the
// red value is 273, stored as 17.
std::shared_ptr<uikit::Image> pictureOf(int width, int height) {
  uikit::Bitmap bitmap(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      bitmap.setPixel(x, y, {static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 5), 90, 255});
  return uikit::Image::fromBitmap(std::move(bitmap));
}

class ZQRPicSHowCellTest : public qf::testing::RuntimeFixture {
 protected:
  // The base fixture comes first because the rest is built on its runtime. The shared loader is
  // replaced before any cell loads, so avatar requests are recorded from the first one.
  void SetUp() override {
    RuntimeFixture::SetUp();
    uikit::Application::reset();
    loader = std::make_shared<uikit::RecordingImageLoader>();
    uikit::ImageLoader::setShared(loader);
    server = LoopbackServer::http();
    server->setDefault([](const qf::testing::RecordedRequest&) { return Reply::json({{"media_id", "m1"}}); });
    engine = ZQRJSObjectManagement::shareJSOCManager();
    engine->setHtmlUrl(server->baseUrl());
    // The space is deliberate: the upload tests expect it escaped in the query, as s%201.
    engine->setSessionId("s 1");
    page = std::make_shared<uikit::ViewController>();
    window = std::make_shared<uikit::Window>(uikit::Screen::bounds());
    window->setRootViewController(page);
    window->makeKeyAndVisible();
  }
  // The CA bundle, base address, session id, logged-in user and image loader are shared by the
  // whole process, so whatever a test changed has to be undone here or the next test would start
  // with it.
  void TearDown() override {
    ZQRChatImageUpload::setTrustedCaBundle(std::nullopt);
    engine->setHtmlUrl(std::nullopt);
    engine->setSessionId(std::nullopt);
    accountkit::RQASUserManager::defaultUserManager().logout();
    uikit::ImageLoader::setShared(std::make_shared<uikit::RecordingImageLoader>());
    window.reset();
    page.reset();
    server.reset();
    uikit::Application::reset();
    RuntimeFixture::TearDown();
  }
  ModelPtr pictureModel(int width, int height, int64_t state) {
    auto model = ZQRChatAcceptModel::make();
    model->type = ZQRChatAcceptModel::kTypeCustomer;
    model->saveData(pictureOf(width, height));
    model->setSendSucessState(state);
    return model;
  }
  // The cell has to be in the window and laid out, because the resend tests tap it through the
  // screen driver rather than call its handlers.
  template <class Cell>
  std::shared_ptr<Cell> shown(const ModelPtr& model) {
    auto cell = Cell::load();
    cell->setModle(model);
    page->view()->addSubview(cell);
    window->layoutIfNeeded();
    return cell;
  }
  // The failed icon tapped and the resend question answered.
  static void answerResend(const ZQRPicSHowCell& cell, const std::string& button) {
    // The model must be in state 2, the only one of the three in which the icon takes touches. A
    // failed ASSERT here leaves only this helper; the calling test goes on.
    ASSERT_TRUE(ScreenDriver::tapView(cell.imageState));
    ASSERT_FALSE(ScreenDriver::findByText("重发该消息？").empty()) << ScreenDriver::dump();
    ASSERT_TRUE(ScreenDriver::tapAlertButton(button));
  }

  std::shared_ptr<uikit::RecordingImageLoader> loader;
  // Owned by the test, which may destroy it early to get a refused connection.
  std::unique_ptr<LoopbackServer> server;
  std::shared_ptr<ZQRJSObjectManagement> engine;
  std::shared_ptr<uikit::ViewController> page;
  std::shared_ptr<uikit::Window> window;
};

TEST_F(ZQRPicSHowCellTest, StatesShowSpinnerNothingOrTheFailureIconOnBothCells) {
  for (bool portrait : {true, false}) {
    SCOPED_TRACE(portrait);
    // 30 by 40 counts as portrait; the square 40 by 40 does not, which fixes the boundary case on
    // the landscape cell.
    auto model = portrait ? pictureModel(30, 40, 0) : pictureModel(40, 40, 0);
    EXPECT_EQ(model->iamgeIsShu, portrait);
    std::shared_ptr<ZQRPicSHowCell> cell;
    if (portrait) {
      auto shu = shown<ZQRPicSHowCell>(model);
      EXPECT_EQ(shu->imageShu, shu->pictureView());
      EXPECT_EQ(shu->frame().size.height, 160);
      cell = shu;
    } else {
      auto heng = shown<ZQRPicShowHengCell>(model);
      EXPECT_EQ(heng->imageHeng, heng->pictureView());
      EXPECT_EQ(heng->reuseIdentifier(), "ZQRPicShowHengCell");
      EXPECT_EQ(heng->frame().size.height, 125);
      cell = heng;
    }
    ASSERT_TRUE(cell->pictureView()->image());
    EXPECT_EQ(cell->pictureView()->image()->pixelWidth(), portrait ? 30 : 40);
    struct Case {
      int64_t state;
      bool spinner;
      bool icon;
    } cases[] = {{0, true, false}, {1, false, false}, {2, false, true}};
    // One cell passes through all three states, so each must also undo what the one before it
    // showed: state 1 has to stop the spinner that state 0 started. The model is handed over again
    // after each change to redraw the cell.
    for (const auto& c : cases) {
      model->setSendSucessState(c.state);
      cell->setModle(model);
      EXPECT_EQ(cell->activityState->isAnimating(), c.spinner) << c.state;
      EXPECT_EQ(!cell->activityState->hidden, c.spinner) << c.state;
      EXPECT_EQ(!cell->imageState->hidden, c.icon) << c.state;
      EXPECT_EQ(cell->imageState->userInteractionEnabled, c.icon) << c.state;
      if (c.icon) {
        EXPECT_EQ(cell->imageState->image()->name(), "发送失败");
      }
    }
    cell->removeFromSuperview();
  }
}

TEST_F(ZQRPicSHowCellTest, TheAvatarComesFromTheAccountUserOrThePlaceholder) {
  auto bare = ZQRPicSHowCell::load();
  ASSERT_TRUE(bare->imageHead->image());
  EXPECT_EQ(bare->imageHead->image()->name(), "你头像");
  // With no user logged in the placeholder is set directly, without asking the loader for
  // anything.
  EXPECT_TRUE(loader->requests().empty());
  auto user = std::make_shared<accountkit::RQUserModel>(accountkit::RQUserModel::initWithDictionary(
      {{"uid", "u1"}, {"picture", "http://127.0.0.1:1/a300.png,http://127.0.0.1:1/a200.png,http://127.0.0.1:1/a70.png"}}));
  accountkit::RQASUserManager::defaultUserManager().saveUser(user, "token", "token");
  ZQRPicShowHengCell::load();
  // Loading the cell is enough to ask for the avatar; no model is set. Of the three
  // comma-separated pictures the second is requested.
  ASSERT_EQ(loader->requests().size(), 1u);
  EXPECT_EQ(loader->requests()[0].url, "http://127.0.0.1:1/a200.png");
  EXPECT_EQ(loader->requests()[0].placeholderName, "你头像");
}

TEST_F(ZQRPicSHowCellTest, AResendPostsOneFullQualityJpegPartToTheChatServer) {
  auto model = pictureModel(30, 40, 2);
  auto cell = shown<ZQRPicSHowCell>(model);
  // Cancelling must leave the icon tappable, since the next line taps it again.
  answerResend(*cell, "取消");
  EXPECT_EQ(model->sendSucessState(), 2);
  answerResend(*cell, "重发");
  EXPECT_EQ(model->sendSucessState(), 0);
  EXPECT_TRUE(cell->activityState->isAnimating());
  // Right after a resend the icon view stays visible but without an image, unlike state 0 set
  // through the model, where the view is hidden.
  EXPECT_FALSE(cell->imageState->hidden);
  EXPECT_FALSE(cell->imageState->image());
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return model->sendSucessState() == 1; }));
  EXPECT_TRUE(cell->imageState->hidden);
  EXPECT_TRUE(cell->activityState->hidden);
  ASSERT_EQ(server->requestCount(), 1u);
  auto request = *server->lastRequest();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/appchat/media/upload");
  EXPECT_EQ(request.target, "/appchat/media/upload?sid=s%201&type=image");
  EXPECT_NE(request.header("Content-Type").find("multipart/form-data"), std::string::npos);
  EXPECT_FALSE(request.hasHeader("Extensions"));
  EXPECT_EQ(request.paramMap().count("appKey"), 0u);
  ASSERT_EQ(request.parts.size(), 1u);
  const auto& part = request.parts[0];
  EXPECT_EQ(part.name, "Images");
  EXPECT_EQ(part.contentType, "image/png");
  EXPECT_TRUE(std::regex_match(part.fileName, std::regex("[0-9]{14}\\.png"))) << part.fileName;
  // The expected bytes are encoded from the model's cached picture at quality 1.0, so a resend at
  // a lower quality would not match.
  const auto expected = platform::media::ImageCodec::shared().encodeJPEG(*model->cacheData(), 1.0);
  EXPECT_EQ(part.content, std::string(expected.begin(), expected.end()));
}

TEST_F(ZQRPicSHowCellTest, TheReplyDecidesSuccess) {
  // Success rests on a JSON object having the media_id key, not on its value or the HTTP status:
  // an empty id passes, and so does a number sent with a 500. An otherwise valid object with an id
  // of 200 KB fails.
  struct Case {
    const char* label;
    Reply reply;
    bool success;
  } cases[] = {
      {"empty id", Reply::json({{"media_id", ""}}), true},
      {"number id on 500", Reply::json({{"media_id", 1}}, 500), true},
      {"array", Reply::json(nlohmann::json::array({"media_id"})), false},
      {"text", Reply::text("media_id", "text/plain"), false},
      {"no id", Reply::json(nlohmann::json::object()), false},
      {"other keys", Reply::json({{"success", true}, {"mediaId", "m1"}, {"url", "/m1.jpg"}}), false},
      {"empty body", Reply::text("", "application/json"), false},
      {"not utf-8", Reply::text("{\"media_id\":\"\xff\xfe\"}", "application/json"), false},
      {"too long", Reply::text("{\"media_id\":\"" + std::string(200 * 1024, 'x') + "\"}", "application/json"), false},
  };
  auto picture = pictureOf(4, 4);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The handler refers to the case rather than copying it, so the upload has to end before the
    // loop moves on; the wait below sees to that.
    server->setDefault([&](const qf::testing::RecordedRequest&) { return c.reply; });
    // Empty means not answered yet, which a plain bool could not tell from a failure.
    std::optional<bool> result;
    ASSERT_TRUE(ZQRChatImageUpload::upload(*picture, 0.1, [&](bool ok) { result = ok; }));
    ASSERT_TRUE(qf::testing::pumpUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, c.success);
  }
  // Without a session id the upload still goes out.
  engine->setSessionId(std::nullopt);
  server->setDefault([](const qf::testing::RecordedRequest&) { return Reply::json({{"media_id", 2}}); });
  std::optional<bool> result;
  ZQRChatImageUpload::upload(*picture, 0.1, [&](bool ok) { result = ok; });
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return result.has_value(); }));
  EXPECT_TRUE(*result);
  EXPECT_EQ(server->lastRequest()->target, "/appchat/media/upload?sid=&type=image");
  // A refused connection fails.
  const auto closedBase = server->baseUrl();
  server.reset();
  engine->setHtmlUrl(closedBase);
  // The earlier success is still stored; without this the wait would return at once and read it.
  result.reset();
  ZQRChatImageUpload::upload(*picture, 0.1, [&](bool ok) { result = ok; });
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return result.has_value(); }));
  EXPECT_FALSE(*result);
}

// The request carries the limit the backend's requests have (the transport
// turns it into a failure: the chat page's test of a silent server shows it).
TEST_F(ZQRPicSHowCellTest, TheUploadRequestCarriesTheSessionThePictureAndTheRequestTimeLimit) {
  const auto request = ZQRChatImageUpload::request({1, 2, 3});
  EXPECT_EQ(request.timeout, 20);
  EXPECT_EQ(request.url, server->baseUrl() + "/appchat/media/upload?sid=s%201&type=image");
  ASSERT_EQ(request.parts.size(), 1u);
  EXPECT_EQ(request.parts[0].bytes, (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(ZQRPicSHowCellTest, AnHttpsBaseIsCheckedAgainstTheTrustedCa) {
  auto ca = qf::testing::CertificateFactory::testCa();
  qf::testing::CertificateFactory::write(ca, sandboxRoot() / "certs", "ca");
  auto leaf = qf::testing::CertificateFactory::issuedBy(ca, {});
  qf::testing::CertificateFactory::write(leaf, sandboxRoot() / "certs", "leaf");
  auto tls = LoopbackServer::tls(leaf);
  tls->setDefault([](const qf::testing::RecordedRequest&) { return Reply::json({{"media_id", "m"}}); });
  engine->setHtmlUrl(tls->baseUrl());
  auto picture = pictureOf(4, 4);
  for (bool trusted : {false, true}) {
    ZQRChatImageUpload::setTrustedCaBundle(trusted ? std::optional(ca.certFile) : std::nullopt);
    std::optional<bool> result;
    ZQRChatImageUpload::upload(*picture, 0.1, [&](bool ok) { result = ok; });
    ASSERT_TRUE(qf::testing::pumpUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, trusted);
  }
  // Two uploads were tried but one request arrived: without the CA the connection failed before
  // any request was sent.
  ASSERT_EQ(tls->requestCount(), 1u);
  EXPECT_TRUE(tls->lastRequest()->tls);
}

TEST_F(ZQRPicSHowCellTest, AResultForACellShowingAnotherMessageIsDropped) {
  auto resent = pictureModel(30, 40, 2);
  auto other = pictureModel(30, 40, 2);
  auto cell = shown<ZQRPicSHowCell>(resent);
  server->hold();
  answerResend(*cell, "重发");
  // The request must have reached the server before the cell changes message, so that the reply
  // really comes late.
  ASSERT_TRUE(server->waitForHeldRequest());
  cell->setModle(other);
  server->release();
  // Both waits are needed: the transfer ends first, then the work it queued runs. Only after that
  // do unchanged states prove the result was dropped and not merely pending.
  ASSERT_TRUE(qf::testing::pumpUntil([] { return platform::HttpTransport::shared().inFlight() == 0; }));
  loop().runUntilIdle();
  EXPECT_EQ(other->sendSucessState(), 2);
  EXPECT_EQ(resent->sendSucessState(), 0);
  // The resent message ends by its own time-out.
  loop().advance(16);
  // The server accepted the picture, yet the message ends as failed, because its result was
  // dropped with the cell's change of message.
  EXPECT_EQ(resent->sendSucessState(), 2);
}

TEST_F(ZQRPicSHowCellTest, WithoutACachedPictureNothingIsSentAndTheTimeOutEndsIt) {
  auto model = pictureModel(30, 40, 2);
  // Only the file goes; the model still names it, so the cell finds no picture to show or send.
  std::filesystem::remove(*ZQRChatAcceptModel::imagePath(*model->strURl));
  auto cell = shown<ZQRPicSHowCell>(model);
  EXPECT_FALSE(cell->pictureView()->image());
  answerResend(*cell, "重发");
  // The time-out lies between the two checks: still sending after 15 seconds, failed after 16.5.
  loop().advance(15);
  EXPECT_EQ(model->sendSucessState(), 0);
  EXPECT_EQ(server->requestCount(), 0u);
  loop().advance(1.5);
  EXPECT_EQ(model->sendSucessState(), 2);
}

}  // namespace
}  // namespace qf::web::chat

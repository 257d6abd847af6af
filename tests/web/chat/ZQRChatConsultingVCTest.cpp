#include "web/chat/ZQRChatConsultingVC.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "accountkit/service/RQASUserManager.h"
#include "accountkit/service/RQUserModel.h"
#include "network/ZQRNetworkManager.h"
#include "platform/media/ImageCodec.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Sandbox.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Label.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "platform/web/WKWebsiteDataStore.h"
#include "platform/web/WebPageDriver.h"
#include "shell/pages/ZQRNav.h"
#include "shell/services/ZQRConstant.h"
#include "tests/platform/web/WebStandInFixture.h"
#include "tests/support/ui/RecordingImageLoader.h"
#include "tests/support/process/KilledCase.h"
#include "web/ScriptLiteral.h"
#include "web/chat/ZQRChatImageUpload.h"
#include "web/chat/ZQRChatItemCell.h"
#include "web/chat/ZQRChatPromptCell.h"
#include "web/chat/ZQREmojiBtn.h"
#include "web/chat/ZQRJSObjectManagement.h"
#include "web/chat/ZQRPicSHowCell.h"
#include "web/chat/ZQRPicShowHengCell.h"
#include "web/chat/dataManager.h"

namespace qf::web::chat {
namespace {

using nlohmann::json;
using qf::testing::Reply;
using uikit::driver::ScreenDriver;
using ModelPtr = std::shared_ptr<ZQRChatAcceptModel>;
using Picker = platform::media::ImagePickerController;

// The chat server's page as the engine tests know it: `Chat` records its
// calls, the encoder wraps, the decoder answers from its table.
constexpr const char* kConsultingPageScript = R"JS(
var calls = [];
var decoded = {"c1": "hello", "c2": "again", "bad": "read at last"};
var Chat = {
  connect: function() { calls.push(["connect"]); },
  login: function(a, b, c, d, e) { calls.push(["login", a]); },
  send: function(t) { calls.push(["send", t]); },
  disconnect: function() { calls.push(["disconnect"]); }
};
var KernelCore = {
  StringEncoder: function(t) { return "E(" + t + ")"; },
  StringDecoder: function(t) { return decoded[t] === undefined ? t : decoded[t]; }
};
)JS";

constexpr const char* kChatUid = "u42";
// 2026-01-01 12:00:00 UTC.
constexpr double kChatNow = 1767268800;

std::shared_ptr<uikit::Image> chatPicture(int width, int height) {
  uikit::Bitmap bitmap(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      bitmap.setPixel(x, y, {static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 5), 90, 255});
  return uikit::Image::fromBitmap(std::move(bitmap));
}

class ZQRChatConsultingVCTest : public uikit::test::WebStandInFixture {
 protected:
  void SetUp() override {
    WebStandInFixture::SetUp();
    loop().setWallSeconds(kChatNow);
    uikit::ImageLoader::setShared(std::make_shared<uikit::RecordingImageLoader>());
    http_ = qf::testing::LoopbackServer::http();
    http_->route(ZQRJSObjectManagement::kPagePath, Reply::text("<html><body>chat</body></html>", "text/html"));
    uikit::WebContentView::attachPageScript(http_->baseUrl() + ZQRJSObjectManagement::kPagePath, kConsultingPageScript);
    http_->route("/appchat/media/upload", [this](const qf::testing::RecordedRequest&) { return uploadReply_; });
    platform::AppSettings settings = platform::AppSettings::shared();
    settings.chatBaseUrl = "http://127.0.0.1:1";
    platform::AppSettings::setShared(settings);
    shell::ZQRConstant::share()->setBool_chat_wkwebview(true);
    uikit::WKWebsiteDataStore::setAvailable(true);
    auto user = std::make_shared<accountkit::RQUserModel>(
        accountkit::RQUserModel::initWithDictionary({{"uid", kChatUid}, {"mobile", "13800000000"}}));
    accountkit::RQASUserManager::defaultUserManager().saveUser(user, "token", "token");
    root_ = std::make_shared<uikit::ViewController>();
    nav_ = std::make_shared<shell::ZQRNav>(root_);
    window_ = showWindow(nav_);
  }
  void TearDown() override {
    driver_.reset();
    page_.reset();
    nav_.reset();
    root_.reset();
    window_.reset();
    ZQRJSObjectManagement::resetShared();
    Picker::setSourceTypeAvailable(Picker::SourceType::Camera, false);
    accountkit::RQASUserManager::defaultUserManager().logout();
    uikit::WKWebsiteDataStore::setAvailable(false);
    uikit::Keyboard::shared().reset();
    http_.reset();
    WebStandInFixture::TearDown();
  }

  // The Mine tab's way in: a new page with the chat server's address, pushed.
  void open(std::optional<std::string> base) {
    page_ = std::make_shared<ZQRChatConsultingVC>();
    page_->setBaseUrl(std::move(base));
    nav_->push(page_, false);
    turns();
    auto engine = ZQRJSObjectManagement::shareJSOCManager();
    ASSERT_TRUE(engine->mWebView());
    driver_ = std::make_unique<uikit::WebPageDriver>(engine->mWebView()->webView());
    ASSERT_TRUE(settled(*engine->mWebView()->webView()));
    turns();
  }
  void open() { open(http_->baseUrl()); }
  // Open and connected: the page's socket opened and a first message came.
  void connect() {
    open();
    script("jsObject.wsOnOpen()");
    receive({{"type", 2007}, {"content", "c1"}, {"sessionId", "S1"}, {"time", "2026-01-01 20:00:00"}});
  }
  void turns(int n = 6) {
    for (int i = 0; i < n; ++i) loop().advance(0);
  }
  void script(const std::string& text) {
    auto result = driver_->runScript(text);
    EXPECT_TRUE(result.ok()) << text << ": " << result.error;
    turns();
  }
  void receive(const json& message) { script("jsObject.onReceivedMessage(" + jsStringLiteral(message.dump()) + ")"); }
  // Back out of the chat, its page gone, and into it again.
  void leaveAndOpenAgain() {
    ASSERT_TRUE(ScreenDriver::back());
    loop().advance(1);
    page_.reset();
    turns();
    open();
  }
  // The chat server sends `count` messages at once ("#0", "#1", ...); they
  // wait on the main loop.
  void burst(int count) {
    auto result = driver_->runScript("for (var i = 0; i < " + std::to_string(count) +
                                     "; ++i) jsObject.onReceivedMessage('{\"type\": 2007, \"sessionId\": \"S1\", "
                                     "\"content\": \"#' + i + '\"}')");
    EXPECT_TRUE(result.ok()) << result.error;
  }
  // Page scripts from here on: a run ends at kSlowLimit, the page's runs at
  // kSlowBudget per kSlowWindow, on a clock that moves a millisecond at each
  // look, which the test reads (and moves on) as the scripts' time. Set
  // before the chat opens: a view takes its window when it is made.
  static constexpr std::chrono::milliseconds kSlowLimit{100};
  static constexpr std::chrono::milliseconds kSlowBudget{300};
  static constexpr std::chrono::milliseconds kSlowWindow{10000};
  std::shared_ptr<std::atomic<int64_t>> slowScriptClock() {
    auto ticks = std::make_shared<std::atomic<int64_t>>(0);
    platform::script::PageLimits limits;
    limits.memoryCap = size_t{4} << 20;
    limits.timeLimit = kSlowLimit;
    limits.windowBudget = kSlowBudget;
    limits.window = kSlowWindow;
    limits.yieldSlice = std::chrono::milliseconds(50);
    limits.clock = [ticks] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(++*ticks)); };
    limits.hostClock.step = std::chrono::milliseconds(1);
    limits.grace = std::chrono::minutes(10);
    uikit::WebContentView::setScriptLimits(limits);
    return ticks;
  }
  static size_t budgetWarnings() {
    size_t count = 0;
    for (const auto& report : platform::Runtime::reports())
      count += report.message.find("further scripts fail") != std::string::npos ? 1 : 0;
    return count;
  }
  std::vector<json> sends() const {
    std::vector<json> out;
    for (const auto& call : driver_->runScript("calls").value.value_or(json::array())) {
      if (call[0] == "send") out.push_back(json::parse(call[1].get<std::string>()));
    }
    return out;
  }
  // A person types into the text box and presses return.
  void typeAndSend(const std::string& text) {
    ASSERT_TRUE(ScreenDriver::tapView(page_->inputBox_textView)) << ScreenDriver::dump();
    ASSERT_TRUE(ScreenDriver::type(text + "\n"));
    turns();
    // The next text gets another client id, which counts milliseconds.
    loop().advance(0.002);
  }
  std::vector<ModelPtr> rows() const { return page_->arrChatItme; }
  size_t sections() const { return static_cast<size_t>(page_->mTableView->numberOfSections()); }
  // Messages of the user in the store, oldest first, one per given time.
  static void store(const std::vector<std::string>& times, int64_t type = ZQRChatAcceptModel::kTypeService) {
    std::vector<ModelPtr> models;
    for (size_t i = 0; i < times.size(); ++i) {
      auto model = ZQRChatAcceptModel::make();
      model->uid = kChatUid;
      model->type = type;
      model->time = times[i];
      model->setContent("m" + std::to_string(i));
      models.push_back(model);
    }
    dataManager::sharedManager()->insertMoneyChatData(models);
  }
  // The list dragged down far enough to load, and let go.
  void pull() {
    auto table = page_->mTableView;
    const uikit::Point from{table->bounds().width() / 2, 40};
    ASSERT_TRUE(uikit::TouchInjector::began(table, from)) << ScreenDriver::dump();
    for (int i = 1; i <= 6; ++i) ASSERT_TRUE(uikit::TouchInjector::moved(table, {from.x, from.y + 25.0 * i}));
    ASSERT_TRUE(uikit::TouchInjector::ended(table, uikit::Point{from.x, from.y + 150}));
    loop().advance(1);
    turns();
  }
  std::filesystem::path pictureFile(int width, int height, const std::string& name) {
    const auto bytes = platform::media::ImageCodec::shared().encodePNG(*chatPicture(width, height));
    const auto path = sandboxRoot() / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // The picture button, the sheet's choice, and the file picked.
  void sendPicture(const std::filesystem::path& file) {
    pickPicture(file);
    turns();
  }
  // Returns with the upload sent and the loop not turned since.
  void pickPicture(const std::filesystem::path& file) {
    ASSERT_TRUE(ScreenDriver::tapView(page_->inputBox_BtnPic));
    loop().advance(1);
    ASSERT_TRUE(ScreenDriver::tap("从手机相册选择")) << ScreenDriver::dump();
    loop().advance(1);
    auto picker = Picker::showingPicker();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(picker->pickFile(file));
  }
  std::string textOf() const { return page_->inputBox_textView->text(); }
  size_t uploads() const {
    size_t count = 0;
    for (const auto& request : http_->requests()) count += request.path == "/appchat/media/upload" ? 1 : 0;
    return count;
  }

  std::unique_ptr<qf::testing::LoopbackServer> http_;
  Reply uploadReply_ = Reply::json({{"media_id", "m1"}});
  std::shared_ptr<uikit::ViewController> root_;
  std::shared_ptr<uikit::NavigationController> nav_;
  std::shared_ptr<uikit::Window> window_;
  std::shared_ptr<ZQRChatConsultingVC> page_;
  std::unique_ptr<uikit::WebPageDriver> driver_;
};

TEST_F(ZQRChatConsultingVCTest, OpeningConnectsTheEngineToTheGivenServerAndLoadsNoHistory) {
  store({"2026-01-01 10:00:00"});
  open();
  auto engine = ZQRJSObjectManagement::shareJSOCManager();
  EXPECT_EQ(page_->titleLabel()->text(), "连接中...");
  EXPECT_FALSE(page_->inputBox->userInteractionEnabled);
  EXPECT_FALSE(ScreenDriver::tapView(page_->inputBox_textView)) << "the bar takes no touches";
  EXPECT_EQ(engine->mWebView()->superview(), page_->view());
  EXPECT_EQ(engine->htmlUrl(), http_->baseUrl());
  EXPECT_EQ(engine->mWebView()->webView()->documentURL(), http_->baseUrl() + ZQRJSObjectManagement::kPagePath);
  EXPECT_TRUE(rows().empty());
  EXPECT_EQ(sections(), 0u);
  const auto& layer = *page_->inputBox_textView->layer();
  EXPECT_EQ(layer.cornerRadius, 6);
  EXPECT_EQ(layer.borderWidth, 0.5);
  EXPECT_EQ(layer.borderColor, uikit::Color::rgb(180, 182, 186));
  EXPECT_EQ(page_->inputBox_BtnEmoji->tag, 10);
  EXPECT_EQ(page_->inputBoxHeight->constant(), 45);
  EXPECT_EQ(page_->locationDelet, 1000000);
}

TEST_F(ZQRChatConsultingVCTest, TheFirstKeptMessageOfAnyKindOpensTheBar) {
  const json firsts[] = {
      {{"type", 20141}, {"agentName", "Bo"}, {"sessionId", "S1"}},
      {{"type", 2007}, {"content", "c1"}, {"sessionId", "S1"}},
  };
  for (const auto& first : firsts) {
    SCOPED_TRACE(first.dump());
    open();
    receive({{"type", 3000}, {"content", "c1"}});
    EXPECT_EQ(page_->titleLabel()->text(), "连接中...") << "a type the chat does not keep";
    receive(first);
    EXPECT_EQ(page_->titleLabel()->text(), "在线客服");
    EXPECT_TRUE(page_->inputBox->userInteractionEnabled);
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(sections(), 1u);
    nav_->pop(false);
    page_.reset();
    turns();
  }
}

TEST_F(ZQRChatConsultingVCTest, SendingTakesTheTextOnceFromEitherKey) {
  connect();
  // An empty box sends nothing, by either key.
  ASSERT_TRUE(ScreenDriver::tapView(page_->inputBox_textView));
  ASSERT_TRUE(ScreenDriver::type("\n"));
  ASSERT_TRUE(ScreenDriver::tapView(page_->inputBox_BtnEmoji));
  ASSERT_TRUE(ScreenDriver::tapView(page_->emojiView->sendKey()));
  turns();
  EXPECT_TRUE(sends().empty());
  EXPECT_EQ(rows().size(), 1u);

  // The send key.
  ASSERT_TRUE(ScreenDriver::tapView(page_->emojiView->keys().front()));
  ASSERT_TRUE(ScreenDriver::tapView(page_->emojiView->sendKey()));
  turns();
  // The return key.
  typeAndSend("第二句");
  const auto sent = sends();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0]["content"], "E([微笑])");
  EXPECT_EQ(sent[1]["content"], "E(第二句)");
  ASSERT_EQ(rows().size(), 3u);
  EXPECT_EQ(sections(), 3u);
  EXPECT_EQ(rows()[2]->content(), "第二句");
  EXPECT_EQ(rows()[2]->sendSucessState(), 0);
  EXPECT_EQ(textOf(), "");
  EXPECT_EQ(page_->inputBoxHeight->constant(), 45);
  EXPECT_TRUE(dynamic_cast<ZQRChatItemCell*>(page_->mTableView->cellForRow({2, 0}).get()));
}

TEST_F(ZQRChatConsultingVCTest, SendingWhileNotConnectedOffersToReconnectAndClosesTheBar) {
  connect();
  receive({{"type", 1008}, {"content", "c1"}});
  EXPECT_FALSE(ZQRJSObjectManagement::shareJSOCManager()->isConnect());
  typeAndSend("hi");
  EXPECT_FALSE(ScreenDriver::findByText("连接超时，是否重新连接").empty()) << ScreenDriver::dump();
  EXPECT_EQ(page_->titleLabel()->text(), "连接中...");
  EXPECT_FALSE(page_->inputBox->userInteractionEnabled);
  EXPECT_TRUE(sends().empty());
  EXPECT_EQ(textOf(), "hi") << "the text stays for a later try";
  ASSERT_TRUE(ScreenDriver::tapAlertButton("取消"));
}

TEST_F(ZQRChatConsultingVCTest, AnEchoConfirmsItsRowOrIsAddedWhenItMatchesNone) {
  const json service = {{"type", 2007}, {"content", "c1"}, {"sessionId", "S1"}};
  // A text of an earlier visit whose echo comes now: it opens the list.
  const json earlier = {{"type", 1005}, {"content", "c1"}, {"sessionId", "S1"}, {"clientMsgId", "old"}};
  struct Case {
    const char* name;
    json first;
    size_t sent;
    int echoRow;  // the row whose clientMsgId the echo carries; -1 for none
    size_t rowsAfter;
  };
  const Case cases[] = {
      {"the newest row", service, 2, 2, 3},
      {"an older row", service, 3, 1, 4},
      {"the first row", earlier, 1, 0, 2},
      {"no row", service, 1, -1, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open();
    receive(c.first);
    for (size_t i = 0; i < c.sent; ++i) typeAndSend("t" + std::to_string(i));
    const auto before = rows();
    const std::string echoId = c.echoRow >= 0 ? *before[static_cast<size_t>(c.echoRow)]->clientMsgId : "none";
    receive({{"type", 1005}, {"content", "c2"}, {"sessionId", "S1"}, {"clientMsgId", echoId},
             {"time", "2026-01-01 21:00:00"}});
    EXPECT_EQ(rows().size(), c.rowsAfter);
    EXPECT_EQ(sections(), rows().size());
    for (size_t i = 0; i < before.size(); ++i) {
      const bool echoed = static_cast<int>(i) == c.echoRow;
      if (before[i]->type != 1005) continue;
      EXPECT_EQ(before[i]->sendSucessState(), echoed ? 1 : 0) << i;
      if (echoed) {
        EXPECT_EQ(before[i]->time, "2026-01-01 21:00:00");
        EXPECT_TRUE(before[i]->storeId) << "paging from it is exact";
      }
    }
    if (c.echoRow < 0) {
      EXPECT_EQ(rows().back()->content(), "again");
      EXPECT_EQ(rows().back()->type, 1005);
    }
    nav_->pop(false);
    page_.reset();
    turns();
  }
}

TEST_F(ZQRChatConsultingVCTest, AnEchoWithoutClientIdIsAddedAsReceived) {
  connect();
  typeAndSend("x");
  receive({{"type", 1005}, {"content", "c2"}, {"sessionId", "S1"}});
  ASSERT_EQ(rows().size(), 3u);
  EXPECT_EQ(rows()[1]->sendSucessState(), 0);
  EXPECT_EQ(sections(), 3u);
}

TEST_F(ZQRChatConsultingVCTest, AnUnansweredTextFailsAtSixteenSecondsAndAResendWithEchoSendsIt) {
  connect();
  typeAndSend("hello there");
  auto row = rows().back();
  const auto id = *row->clientMsgId;
  loop().advance(15.5);
  turns();
  EXPECT_EQ(row->sendSucessState(), 0);
  loop().advance(1);
  turns();
  EXPECT_EQ(row->sendSucessState(), 2);
  auto cell = std::dynamic_pointer_cast<ZQRChatItemCell>(page_->mTableView->cellForRow({1, 0}));
  ASSERT_TRUE(cell);
  ASSERT_TRUE(cell->imageState->image()) << "the reload shows the failure";
  EXPECT_EQ(cell->imageState->image()->name(), "发送失败");

  ASSERT_TRUE(ScreenDriver::tapView(cell->imageState));
  ASSERT_TRUE(ScreenDriver::tapAlertButton("重发"));
  turns();
  EXPECT_EQ(row->sendSucessState(), 0);
  EXPECT_FALSE(cell->imageState->image());
  const auto sent = sends();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1]["clientMsgId"], id) << "the same message again";
  receive({{"type", 1005}, {"content", "c2"}, {"sessionId", "S1"}, {"clientMsgId", id}});
  EXPECT_EQ(row->sendSucessState(), 1);
  EXPECT_EQ(rows().size(), 2u);
}

TEST_F(ZQRChatConsultingVCTest, PullingPagesThroughTheStoredHistoryOldestAtTheTop) {
  std::vector<std::string> times;
  for (int i = 0; i < 40; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "2026-01-01 10:%02d:00", i);
    times.push_back(text);
  }
  store(times);
  open();
  pull();
  ASSERT_EQ(rows().size(), 15u);
  EXPECT_EQ(rows().front()->time, "2026-01-01 10:25:00");
  EXPECT_EQ(rows().back()->time, "2026-01-01 10:39:00");
  for (const auto& row : rows()) EXPECT_EQ(row->sendSucessState(), 1);
  EXPECT_EQ(sections(), 15u);
  EXPECT_FALSE(page_->refreshHeader()->isRefreshing());

  pull();
  ASSERT_EQ(rows().size(), 30u);
  EXPECT_EQ(rows().front()->time, "2026-01-01 10:10:00");
  EXPECT_EQ(rows()[14]->time, "2026-01-01 10:24:00");
  pull();
  EXPECT_EQ(rows().size(), 40u);
  pull();
  EXPECT_EQ(rows().size(), 40u) << "an empty page adds nothing";
  EXPECT_FALSE(page_->refreshHeader()->isRefreshing());
  EXPECT_EQ(sections(), 40u);
}

// The first row may never have been filed (the acceptance prompt) or have
// no time (a message without one): pulls still walk the store once.
TEST_F(ZQRChatConsultingVCTest, PullsListEveryStoredMessageOnceWhateverTheFirstRowIs) {
  // The history of an earlier run: five timed messages and one without a time.
  store({"2026-01-01 10:00:00", "2026-01-01 10:01:00", "2026-01-01 10:02:00", "2026-01-01 10:03:00",
         "2026-01-01 10:04:00"});
  auto untimed = ZQRChatAcceptModel::make();
  untimed->uid = kChatUid;
  untimed->type = ZQRChatAcceptModel::kTypeService;
  untimed->setContent("earlier");
  dataManager::sharedManager()->insertSingleChatData(untimed);
  // After the restart: the acceptance prompt, then the greeting without a time.
  open();
  script("jsObject.wsOnOpen()");
  receive({{"type", 20141}, {"agentName", "Bo"}, {"sessionId", "S1"}});
  receive({{"type", 2007}, {"content", "欢迎"}, {"sessionId", "S1"}});
  ASSERT_EQ(rows().size(), 2u);
  ASSERT_TRUE(rows().back()->storeId);
  auto contents = [this] {
    std::vector<std::string> out;
    for (const auto& row : rows()) out.push_back(row->content().value_or("-"));
    return out;
  };
  const std::vector<std::string> all{"earlier", "m0", "m1", "m2", "m3", "m4", "您好，客服Bo已经接受了您的请求", "欢迎"};
  pull();
  EXPECT_EQ(contents(), all) << "the greeting shows once";
  EXPECT_EQ(sections(), all.size());
  pull();
  EXPECT_EQ(contents(), all) << "nothing is listed again";
  // A message that arrives later is not history either.
  receive({{"type", 2007}, {"content", "c2"}, {"sessionId", "S1"}, {"time", "2026-01-01 09:00:00"}});
  page_->mTableView->setContentOffset({0, 0});
  pull();
  EXPECT_EQ(rows().size(), all.size() + 1);
  EXPECT_EQ(rows().back()->content(), "again");
}

TEST_F(ZQRChatConsultingVCTest, TimeHeadersMarkTheFirstRowsAndLongPauses) {
  store({"2026-01-01 10:00:00", "2026-01-01 10:00:05", "2026-01-01 10:16:46", "2026-01-01 10:33:25",
         "2026-01-01 10:50:05"});
  store({"2026-01-01 11:30:00"}, ZQRChatAcceptModel::kTypePrompt);
  store({"2026-01-01 11:30:01"});
  open();
  pull();
  ASSERT_EQ(rows().size(), 7u);
  struct Case {
    int section;
    bool header;
    const char* why;
  };
  const Case cases[] = {
      {0, true, "the first row"},       {1, true, "the second row, 5 s later"}, {2, true, "1001 s later"},
      {3, false, "999 s later"},        {4, false, "1000 s later"},             {5, false, "a prompt"},
      {6, false, "1 s after the prompt"},
  };
  const double width = uikit::Screen::width();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto header = page_->mTableView->headerView(c.section);
    EXPECT_EQ(header != nullptr, c.header);
    const auto top = page_->mTableView->rectForRow({c.section, 0})->minY();
    const auto previousEnd =
        c.section == 0 ? 0.0 : page_->mTableView->rectForRow({c.section - 1, 0})->maxY() + 0.1;
    EXPECT_NEAR(top - previousEnd, c.header ? 30 : 0.1, 1e-9);
    if (!header) continue;
    EXPECT_EQ(header->frame().size, (uikit::Size{width, 30}));
    EXPECT_EQ(header->backgroundColor, uikit::Color::rgb(235, 235, 235));
    ASSERT_EQ(header->subviews().size(), 1u);
    auto label = std::dynamic_pointer_cast<uikit::Label>(header->subviews().front());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "  " + *rows()[static_cast<size_t>(c.section)]->time + "  ");
    EXPECT_EQ(label->font.size, 11);
    EXPECT_EQ(label->textColor, uikit::Color::white());
    EXPECT_EQ(label->backgroundColor, uikit::Color::rgb(207, 207, 207));
    EXPECT_EQ(label->frame().height(), 20);
    EXPECT_EQ(label->center(), (uikit::Point{width / 2, 20}));
  }
}

TEST_F(ZQRChatConsultingVCTest, RowsTakeTheCellAndHeightOfTheirMessage) {
  connect();
  receive({{"type", 20141}, {"content", "c1"}, {"sessionId", "S1"}});
  sendPicture(pictureFile(30, 40, "tall.png"));
  sendPicture(pictureFile(40, 30, "wide.png"));
  sendPicture(pictureFile(40, 40, "square.png"));
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return uploads() >= 3; }));
  turns();
  ASSERT_EQ(rows().size(), 5u);
  struct Case {
    int section;
    const char* cell;
    double height;
  };
  const Case cases[] = {{1, "ZQRChatPromptCell", 60},
                        {2, "ZQRPicSHowCell", 160},
                        {3, "ZQRPicShowHengCell", 125},
                        {4, "ZQRPicShowHengCell", 125}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    auto cell = page_->mTableView->cellForRow({c.section, 0});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->className(), c.cell);
    EXPECT_EQ(page_->mTableView->rectForRow({c.section, 0})->height(), c.height);
  }
  auto prompt = std::dynamic_pointer_cast<ZQRChatPromptCell>(page_->mTableView->cellForRow({1, 0}));
  EXPECT_EQ(prompt->promtLabel->text(), " hello       ");

  // A text is measured once and keeps its height.
  auto text = rows()[0];
  const double measured = text->dealWithHeight;
  ASSERT_GT(measured, 0);
  EXPECT_EQ(page_->mTableView->rectForRow({0, 0})->height(), static_cast<float>(measured));
  EXPECT_LE(text->originlwdith, uikit::Screen::width() - 64 - 46 - 24);
  const auto kept = page_->cellHeights();
  page_->mTableView->reloadData();
  EXPECT_EQ(text->dealWithHeight, measured);
  EXPECT_EQ(page_->cellHeights(), kept);
}

TEST_F(ZQRChatConsultingVCTest, APickedPictureShowsAtOnceAndTheUploadDecidesItsState) {
  struct Case {
    const char* name;
    Reply reply;
    int64_t state;
    bool stored;
  };
  const Case cases[] = {
      {"taken", Reply::json({{"media_id", "m1"}}), 1, true},
      {"refused", Reply::json(json::object()), 2, false},
      {"taken by its words only", Reply::json({{"success", true}, {"id", "m1"}, {"url", "/m1.jpg"}}), 2, false},
  };
  connect();
  int count = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uploadReply_ = c.reply;
    http_->hold();
    sendPicture(pictureFile(30, 40, "p" + std::to_string(count++) + ".png"));
    turns();
    auto row = rows().back();
    ASSERT_TRUE(row->strURl);
    EXPECT_EQ(row->sendSucessState(), 0) << "shown while it goes out";
    EXPECT_EQ(row->type, 1005);
    EXPECT_EQ(row->uid, kChatUid);
    EXPECT_TRUE(row->iamgeIsShu);
    EXPECT_FALSE(Picker::showingPicker()) << "the picker went away";
    http_->release();
    ASSERT_TRUE(qf::testing::pumpUntil([&] { return row->sendSucessState() != 0; }));
    turns();
    EXPECT_EQ(row->sendSucessState(), c.state);
    EXPECT_EQ(row->storeId.has_value(), c.stored);
    auto cell = std::dynamic_pointer_cast<ZQRPicSHowCell>(page_->mTableView->cellForRow({static_cast<int>(rows().size()) - 1, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->imageState->hidden, c.state == 1);
  }
  // The first upload: the page's server, the engine's session, a light JPEG.
  const auto request = *http_->lastRequest();
  EXPECT_EQ(request.target, "/appchat/media/upload?sid=S1&type=image");
  ASSERT_EQ(request.parts.size(), 1u);
  EXPECT_EQ(request.parts[0].name, "Images");
  EXPECT_TRUE(std::regex_match(request.parts[0].fileName, std::regex("[0-9]{14}\\.png")));
  const auto expected = platform::media::ImageCodec::shared().encodeJPEG(*chatPicture(30, 40), 0.1);
  EXPECT_EQ(request.parts[0].content, std::string(expected.begin(), expected.end()));
}

// The transport's time limit runs on the real clock: the test sets a short
// one, and its wait for the failure has a deadline far past it. The virtual
// clock stands still meanwhile, so the row's own time-out cannot end it.
TEST_F(ZQRChatConsultingVCTest, APictureTheServerNeverAnswersEndsAsFailedAtTheRequestTimeLimit) {
  struct ShortLimit {
    ShortLimit() { network::ZQRNetworkManager::setRequestTimeout(1); }
    ~ShortLimit() { network::ZQRNetworkManager::setRequestTimeout(std::nullopt); }
  } shortLimit;
  connect();
  http_->hold();
  // The row is read as soon as its task has run: the upload's failure is
  // queued behind it, however slow the machine is to reach the limit.
  const size_t before = rows().size();
  pickPicture(pictureFile(30, 40, "unanswered.png"));
  while (rows().size() == before && loop().runOnce(0)) {
  }
  ASSERT_GT(rows().size(), before);
  auto row = rows().back();
  EXPECT_EQ(row->sendSucessState(), 0) << "shown while it goes out";
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return row->sendSucessState() != 0; }, 120));
  turns();
  EXPECT_EQ(row->sendSucessState(), 2);
  EXPECT_FALSE(row->storeId);
  // What the person sees: the picture's row with the failure mark to tap.
  auto cell = std::dynamic_pointer_cast<ZQRPicSHowCell>(page_->mTableView->cellForRow({1, 0}));
  ASSERT_TRUE(cell) << ScreenDriver::dump();
  EXPECT_FALSE(cell->imageState->hidden);
  EXPECT_NE(ScreenDriver::dump().find("image=\"发送失败\""), std::string::npos) << ScreenDriver::dump();
  ASSERT_TRUE(ScreenDriver::tapView(cell->imageState));
  EXPECT_FALSE(ScreenDriver::findByText("重发该消息？").empty()) << ScreenDriver::dump();
  ASSERT_TRUE(ScreenDriver::tapAlertButton("取消"));
  http_->release();
}

TEST_F(ZQRChatConsultingVCTest, TheChatAndItsPicturesGoToTheGivenServerElseTheBuiltInOne) {
  server_->route(ZQRJSObjectManagement::kPagePath, Reply::text("<html><body>chat</body></html>", "text/html"));
  uikit::WebContentView::attachPageScript(server_->baseUrl() + ZQRJSObjectManagement::kPagePath,
                                          kConsultingPageScript);
  server_->route("/appchat/media/upload", Reply::json({{"media_id", "t1"}}));
  ZQRChatImageUpload::setTrustedCaBundle(certificate_.certFile);
  platform::AppSettings settings = platform::AppSettings::shared();
  settings.chatBaseUrl = http_->baseUrl();
  platform::AppSettings::setShared(settings);
  struct Case {
    const char* name;
    std::optional<std::string> base;
    qf::testing::LoopbackServer* server;
  };
  const Case cases[] = {
      {"plain http with a port", http_->baseUrl(), http_.get()},
      {"https", server_->baseUrl(), server_.get()},
      {"none: the built-in address", std::nullopt, http_.get()},
  };
  int count = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = c.server->requestCount();
    open(c.base);
    EXPECT_EQ(ZQRJSObjectManagement::shareJSOCManager()->mWebView()->webView()->documentURL(),
              c.server->baseUrl() + ZQRJSObjectManagement::kPagePath);
    script("jsObject.wsOnOpen()");
    receive({{"type", 2007}, {"content", "c1"}, {"sessionId", "S 2"}});
    sendPicture(pictureFile(20, 10, "b" + std::to_string(count++) + ".png"));
    auto row = rows().back();
    ASSERT_TRUE(qf::testing::pumpUntil([&] { return row->sendSucessState() != 0; }));
    EXPECT_EQ(row->sendSucessState(), 1);
    const auto requests = c.server->requests();
    ASSERT_GT(requests.size(), before);
    EXPECT_EQ(requests.back().target, "/appchat/media/upload?sid=S%202&type=image") << "a blank arrives encoded";
    nav_->pop(false);
    page_.reset();
    turns();
  }
  ZQRChatImageUpload::setTrustedCaBundle(std::nullopt);
}

TEST_F(ZQRChatConsultingVCTest, AFailedPictureIsResentToTheServerInUseAndNotFiledAgain) {
  connect();
  uploadReply_ = Reply::text("", "application/json");
  sendPicture(pictureFile(40, 30, "wide.png"));
  auto row = rows().back();
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return row->sendSucessState() != 0; }));
  turns();
  ASSERT_EQ(row->sendSucessState(), 2);
  EXPECT_FALSE(row->storeId);
  auto cell = std::dynamic_pointer_cast<ZQRPicShowHengCell>(page_->mTableView->cellForRow({1, 0}));
  ASSERT_TRUE(cell);
  uploadReply_ = Reply::json({{"media_id", 7}});
  ASSERT_TRUE(ScreenDriver::tapView(cell->imageState));
  ASSERT_TRUE(ScreenDriver::tapAlertButton("重发"));
  EXPECT_EQ(row->sendSucessState(), 0);
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return row->sendSucessState() == 1; }));
  EXPECT_EQ(uploads(), 2u);
  const auto resent = *http_->lastRequest();
  const auto expected = platform::media::ImageCodec::shared().encodeJPEG(*row->cacheData(), 1.0);
  EXPECT_EQ(resent.parts.at(0).content, std::string(expected.begin(), expected.end()));
  EXPECT_FALSE(row->storeId) << "a resent picture is not filed";
}

TEST_F(ZQRChatConsultingVCTest, TheSourceSheetOpensTheCameraTheLibraryOrNothing) {
  connect();
  struct Case {
    const char* choice;
    bool camera;
    std::optional<Picker::SourceType> picker;
    bool noCameraAlert;
  };
  const Case cases[] = {
      {"拍照", true, Picker::SourceType::Camera, false},
      {"拍照", false, std::nullopt, true},
      {"从手机相册选择", false, Picker::SourceType::PhotoLibrary, false},
      {"取消", true, std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.choice) + (c.camera ? " with camera" : ""));
    Picker::setSourceTypeAvailable(Picker::SourceType::Camera, c.camera);
    ASSERT_TRUE(ScreenDriver::tapView(page_->inputBox_BtnPic));
    loop().advance(1);
    ASSERT_TRUE(ScreenDriver::tap(c.choice)) << ScreenDriver::dump();
    loop().advance(1);
    auto picker = Picker::showingPicker();
    EXPECT_EQ(picker ? std::optional(picker->sourceType()) : std::nullopt, c.picker);
    EXPECT_EQ(!ScreenDriver::findByText("摄像头不可用").empty(), c.noCameraAlert);
    if (c.noCameraAlert) {
      auto alert = std::dynamic_pointer_cast<uikit::AlertView>(ScreenDriver::findByClassName("AlertView").front());
      EXPECT_EQ(alert->title, "");
      ASSERT_TRUE(ScreenDriver::tapAlertButton("取消"));
    }
    if (picker) {
      // Cancel changes nothing.
      ASSERT_TRUE(picker->cancel());
      loop().advance(1);
    }
    EXPECT_EQ(rows().size(), 1u);
  }
}

TEST_F(ZQRChatConsultingVCTest, PicturesThatDoNotDecodeAddNothing) {
  connect();
  const auto bad = sandboxRoot() / "bad.png";
  std::ofstream(bad) << "not a picture";
  sendPicture(bad);
  turns();
  EXPECT_EQ(rows().size(), 1u);
  EXPECT_EQ(uploads(), 0u);
}

TEST_F(ZQRChatConsultingVCTest, EveryOrientationComesOutUpright) {
  // The upright picture, 2 wide and 3 high:  a b / c d / e f.
  const std::map<char, std::array<uint8_t, 4>> colour = {
      {'a', {10, 0, 0, 255}}, {'b', {20, 0, 0, 255}}, {'c', {30, 0, 0, 255}},
      {'d', {40, 0, 0, 255}}, {'e', {50, 0, 0, 255}}, {'f', {60, 0, 0, 255}}};
  auto bitmapOf = [&colour](const std::vector<std::string>& lines) {
    uikit::Bitmap bitmap(static_cast<int>(lines[0].size()), static_cast<int>(lines.size()));
    for (size_t y = 0; y < lines.size(); ++y)
      for (size_t x = 0; x < lines[y].size(); ++x)
        bitmap.setPixel(static_cast<int>(x), static_cast<int>(y), colour.at(lines[y][x]));
    return bitmap;
  };
  const auto upright = bitmapOf({"ab", "cd", "ef"});
  using O = uikit::Image::Orientation;
  // How a camera stores each: the pixels as the sensor wrote them.
  const std::pair<O, std::vector<std::string>> cases[] = {
      {O::Up, {"ab", "cd", "ef"}},          {O::UpMirrored, {"ba", "dc", "fe"}},
      {O::Down, {"fe", "dc", "ba"}},        {O::DownMirrored, {"ef", "cd", "ab"}},
      {O::Left, {"eca", "fdb"}},            {O::Right, {"bdf", "ace"}},
      {O::LeftMirrored, {"ace", "bdf"}},    {O::RightMirrored, {"fdb", "eca"}},
  };
  for (const auto& [orientation, stored] : cases) {
    SCOPED_TRACE(static_cast<int>(orientation));
    auto picture = uikit::Image::fromBitmap(bitmapOf(stored), 2)->withOrientation(orientation);
    auto fixed = ZQRChatConsultingVC::fixOrientation(picture);
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->orientation(), O::Up);
    EXPECT_EQ(fixed->bitmap(), upright);
    EXPECT_EQ(fixed->size(), (uikit::Size{1, 1.5}));
    if (orientation == O::Up) {
      EXPECT_EQ(fixed, picture) << "an upright picture is kept as it is";
    }
  }
  EXPECT_EQ(ZQRChatConsultingVC::fixOrientation(nullptr), nullptr);
}

TEST_F(ZQRChatConsultingVCTest, ATappedPictureOpensFullScreenAndATapClosesIt) {
  connect();
  sendPicture(pictureFile(30, 40, "tall.png"));
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return rows().back()->sendSucessState() == 1; }));
  turns();
  // A text row: deselected, nothing shown.
  ASSERT_TRUE(ScreenDriver::tapView(page_->mTableView->cellForRow({0, 0})));
  loop().advance(1);
  EXPECT_FALSE(page_->presentedViewController());
  EXPECT_FALSE(page_->mTableView->indexPathForSelectedRow());

  ASSERT_TRUE(ScreenDriver::tapView(page_->mTableView->cellForRow({1, 0})));
  loop().advance(1);
  EXPECT_FALSE(page_->mTableView->indexPathForSelectedRow());
  auto browser = std::dynamic_pointer_cast<uikit::PhotoBrowser>(page_->presentedViewController());
  ASSERT_TRUE(browser);
  EXPECT_FALSE(browser->displayNavArrows);
  EXPECT_FALSE(browser->alwaysShowControls);
  EXPECT_EQ(browser->delayToHideElements, 0);
  ASSERT_EQ(browser->pages().size(), 1u);
  ASSERT_TRUE(browser->pages()[0]->image());
  EXPECT_EQ(browser->pages()[0]->image()->pixelWidth(), 30);
  EXPECT_TRUE(page_->thumbs.empty());

  ASSERT_TRUE(ScreenDriver::tapView(browser->pages()[0]));
  loop().advance(1);
  EXPECT_FALSE(page_->presentedViewController());
  EXPECT_FALSE(page_->browser);

  // A picture whose cached file is gone shows as an empty page.
  ZQRChatAcceptModel::removeImageData(*rows().back()->strURl);
  ASSERT_TRUE(ScreenDriver::tapView(page_->mTableView->cellForRow({1, 0})));
  loop().advance(1);
  browser = std::dynamic_pointer_cast<uikit::PhotoBrowser>(page_->presentedViewController());
  ASSERT_TRUE(browser);
  ASSERT_EQ(browser->pages().size(), 1u);
  EXPECT_FALSE(browser->pages()[0]->image());
}

TEST_F(ZQRChatConsultingVCTest, ThePanelAndTheKeyboardShareTheBottom) {
  connect();
  auto button = page_->inputBox_BtnEmoji;
  auto text = page_->inputBox_textView;
  auto imageOf = [&] { return button->imageForState(0) ? button->imageForState(0)->name() : ""; };
  auto panelShown = [&] { return page_->emojiView && !page_->emojiView->hidden; };

  // The panel asked for with the keyboard down.
  ASSERT_TRUE(ScreenDriver::tapView(button));
  EXPECT_EQ(page_->bottomNumber->constant(), 195);
  EXPECT_TRUE(panelShown());
  EXPECT_EQ(button->tag, 20);
  EXPECT_EQ(imageOf(), "keybicon");
  EXPECT_EQ(page_->inputBox->frame().maxY(), page_->view()->bounds().height() - 195);

  // The keyboard key brings the keyboard, which takes its own height.
  ASSERT_TRUE(ScreenDriver::tapView(button));
  EXPECT_FALSE(panelShown());
  EXPECT_TRUE(text->isFirstResponder());
  EXPECT_EQ(button->tag, 10);
  EXPECT_EQ(imageOf(), "表情icon");
  EXPECT_EQ(page_->bottomNumber->constant(), uikit::Keyboard::shared().frame().height());

  // The panel asked for with the keyboard up: the keyboard goes, the panel stays at 195.
  ASSERT_TRUE(ScreenDriver::tapView(button));
  EXPECT_FALSE(text->isFirstResponder());
  EXPECT_TRUE(panelShown());
  EXPECT_EQ(page_->bottomNumber->constant(), 195);
  EXPECT_FALSE(page_->isClickEmjion);

  // Dragging the list closes the panel.
  ASSERT_TRUE(uikit::TouchInjector::drag(page_->mTableView, {100, 100}, {100, 40}));
  loop().advance(1);
  EXPECT_FALSE(panelShown());
  EXPECT_EQ(imageOf(), "表情icon");
  EXPECT_EQ(button->tag, 10);
  EXPECT_EQ(page_->bottomNumber->constant(), 0);

  // The keyboard going by itself takes the bar down to 0.
  ASSERT_TRUE(ScreenDriver::tapView(text));
  EXPECT_EQ(page_->bottomNumber->constant(), uikit::Keyboard::shared().frame().height());
  EXPECT_EQ(page_->inputBox->frame().maxY(), page_->view()->bounds().height() - page_->bottomNumber->constant());
  ASSERT_TRUE(uikit::TouchInjector::drag(page_->mTableView, {100, 100}, {100, 40}));
  loop().advance(1);
  EXPECT_FALSE(text->isFirstResponder());
  EXPECT_EQ(page_->bottomNumber->constant(), 0);
}

TEST_F(ZQRChatConsultingVCTest, TheKeyboardShowsTheEndOfALongConversation) {
  std::vector<std::string> times;
  for (int i = 0; i < 15; ++i) times.push_back("2026-01-01 10:0" + std::to_string(i / 10) + ":" + std::to_string(10 + i));
  store(times);
  connect();
  pull();
  auto table = page_->mTableView;
  ASSERT_EQ(rows().size(), 16u);
  ASSERT_GT(table->contentSize().height, table->bounds().height());
  table->setContentOffset({0, 0});
  ASSERT_TRUE(ScreenDriver::tapView(page_->inputBox_textView));
  loop().advance(1);
  EXPECT_EQ(table->bounds().height(), page_->inputBox->frame().minY());
  EXPECT_DOUBLE_EQ(table->contentOffset().y, table->contentSize().height - table->bounds().height());
}

TEST_F(ZQRChatConsultingVCTest, BackspaceTakesAWholeCodeAndPutsTheCaretWhereItBegan) {
  connect();
  struct Case {
    const char* typed;
    size_t caret;
    const char* after;
    size_t caretAfter;
  };
  const Case cases[] = {
      {"[微笑]", 4, "", 0},
      {"[abc]", 5, "[abc", 4},
      {"[微笑]cd", 4, "cd", 0},
      {"ab[微笑]cd", 6, "abcd", 2},
      {"[微笑]abcd", 4, "abcd", 0},
      {"x]", 2, "x", 1},
      {"😀]", 3, "😀", 2},
  };
  ASSERT_TRUE(ScreenDriver::tapView(page_->inputBox_textView));
  auto text = page_->inputBox_textView;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    text->setText("");
    ASSERT_TRUE(ScreenDriver::type(c.typed));
    text->setSelectedRange({c.caret, 0});
    ASSERT_TRUE(ScreenDriver::backspace());
    EXPECT_EQ(textOf(), c.after);
    EXPECT_EQ(text->selectedRange().location, c.caretAfter);
    EXPECT_EQ(page_->locationDelet, 1000000);
    EXPECT_FALSE(page_->isNeedMoveCursor);
  }
  // Edits out of the text, or through half a pair, are refused.
  text->setText("a😀");
  EXPECT_FALSE(page_->shouldChangeText(*text, {5, 1}, ""));
  EXPECT_FALSE(page_->shouldChangeText(*text, {2, 1}, ""));
  EXPECT_EQ(textOf(), "a😀");
}

TEST_F(ZQRChatConsultingVCTest, EmojiKeysAppendCodesAndTheCloseKeyCutsBackToTheLastBracket) {
  connect();
  ASSERT_TRUE(ScreenDriver::tapView(page_->inputBox_BtnEmoji));
  auto panel = page_->emojiView;
  ASSERT_TRUE(panel);
  std::shared_ptr<ZQREmojiBtn> close;
  for (const auto& key : panel->keys())
    if (key->emojiCode() == "close" && !close) close = key;
  ASSERT_TRUE(close);
  auto text = page_->inputBox_textView;
  const std::pair<std::string, std::string> cases[] = {
      {"ab[微笑]", "ab"}, {"[微笑]cd", ""}, {"abc", "abc"}, {"", ""}};
  for (const auto& [before, after] : cases) {
    SCOPED_TRACE(before);
    text->setText(before);
    ASSERT_TRUE(ScreenDriver::tapView(close));
    EXPECT_EQ(textOf(), after);
  }
  text->setText("ab");
  ASSERT_TRUE(ScreenDriver::tapView(panel->keys().front()));
  EXPECT_EQ(textOf(), "ab[微笑]");
  EXPECT_DOUBLE_EQ(page_->inputBoxHeight->constant(), text->contentHeight() + 12);
  EXPECT_EQ(page_->inputBox->frame().height(), page_->inputBoxHeight->constant());
  // Long text: the box stops growing and scrolls to the end instead.
  for (int i = 0; i < 60 && text->contentHeight() < 100; ++i) ASSERT_TRUE(ScreenDriver::tapView(panel->keys().front()));
  const double height = page_->inputBoxHeight->constant();
  EXPECT_LT(height, 112);
  ASSERT_TRUE(ScreenDriver::tapView(panel->keys().front()));
  EXPECT_EQ(page_->inputBoxHeight->constant(), height);
  EXPECT_DOUBLE_EQ(text->contentOffset().y, text->contentHeight() - height + 12);
}

TEST_F(ZQRChatConsultingVCTest, MessagesArrivingTogetherShowAndAreFiledInTheirOrder) {
  connect();
  std::string events;
  for (const char* text : {"first", "second", "third"}) {
    events += "jsObject.onReceivedMessage(" +
              jsStringLiteral(json({{"type", 2007}, {"content", text}, {"sessionId", "S1"}}).dump()) + ");";
  }
  driver_->runScript(events);
  turns(12);
  std::vector<std::string> shown;
  for (const auto& row : rows()) shown.push_back(row->content().value_or("-"));
  EXPECT_EQ(shown, (std::vector<std::string>{"hello", "first", "second", "third"}));
  EXPECT_EQ(sections(), 4u);
  std::vector<int64_t> ids;
  for (const auto& row : rows()) ids.push_back(row->storeId.value_or(0));
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end())) << "filed as they came";
}

TEST_F(ZQRChatConsultingVCTest, TheTableFollowsTheListWhenMessagesCrowdOneTurn) {
  connect();
  ZQRJSObjectManagement::shareJSOCManager()->setIsConnect(true);
  typeAndSend("mine");
  const auto id = *rows().back()->clientMsgId;
  // Several events posted together, the echo among them.
  driver_->runScript("jsObject.onReceivedMessage(" +
                     jsStringLiteral(json({{"type", 2007}, {"content", "c1"}, {"sessionId", "S1"}}).dump()) +
                     "); jsObject.onReceivedMessage(" +
                     jsStringLiteral(json({{"type", 1005}, {"content", "c2"}, {"clientMsgId", id}}).dump()) +
                     "); jsObject.onReceivedMessage(" +
                     jsStringLiteral(json({{"type", 20141}, {"content", "c1"}}).dump()) + ")");
  int checks = 0;
  std::function<void()> check = [&] {
    EXPECT_EQ(sections(), rows().size()) << "turn " << checks;
    if (++checks < 20) platform::RunLoop::main().post(check);
  };
  platform::RunLoop::main().post(check);
  ASSERT_TRUE(ScreenDriver::type("more\n"));
  turns(30);
  EXPECT_EQ(checks, 20);
  EXPECT_EQ(rows().size(), 5u);
  EXPECT_EQ(sections(), 5u);
}

TEST_F(ZQRChatConsultingVCTest, LeavingClosesTheChatAndNoTimeOutReachesThePage) {
  connect();
  typeAndSend("bye");
  auto view = ZQRJSObjectManagement::shareJSOCManager()->mWebView()->webView();
  std::weak_ptr<ZQRChatConsultingVC> gone = page_;
  auto row = rows().back();
  ASSERT_TRUE(ScreenDriver::back());
  loop().advance(1);
  page_.reset();
  turns();
  EXPECT_TRUE(gone.expired());
  const auto& scripts = view->evaluatedScripts();
  EXPECT_NE(std::find(scripts.begin(), scripts.end(), "Chat.disconnect()"), scripts.end());
  EXPECT_FALSE(ZQRJSObjectManagement::shareJSOCManager()->mWebView());
  loop().advance(17);
  turns();
  EXPECT_EQ(row->sendSucessState(), 2) << "the model times out on its own";
}


// Sending does not wait inside the send: an encoder that raises an alert
// leaves the text sending while the alert waits for the person, and the
// text goes out once it is answered. A page taken away under such an alert
// takes the alert with it.
TEST_F(ZQRChatConsultingVCTest, AnEncodersAlertWaitsForThePersonAndTheTextGoesOutAfterIt) {
  connect();
  script("KernelCore.StringEncoder = function(t) { alert('请确认 ' + t); return 'E(' + t + ')'; }");
  typeAndSend("你好");
  loop().advance(1);
  turns();
  auto alert = ScreenDriver::frontAlert();
  ASSERT_TRUE(alert) << ScreenDriver::dump();
  EXPECT_EQ(alert->message, "请确认 你好");
  ASSERT_FALSE(rows().empty());
  auto mine = rows().back();
  EXPECT_EQ(mine->content(), "你好");
  EXPECT_EQ(mine->sendSucessState(), 0) << "sending while the alert is up, not failed";
  EXPECT_TRUE(textOf().empty());

  ASSERT_TRUE(ScreenDriver::tapAlertButton("确定"));
  loop().advance(1);
  turns();
  ASSERT_EQ(sends().size(), 1u);
  EXPECT_EQ(sends()[0]["content"], "E(你好)");
  EXPECT_EQ(sends()[0]["clientMsgId"], *mine->clientMsgId);
  EXPECT_EQ(mine->sendSucessState(), 0) << "sent, waiting for its echo";
  EXPECT_FALSE(ScreenDriver::frontAlert());
  EXPECT_TRUE(ScreenDriver::findByClassName("AlertControllerView").empty()) << ScreenDriver::dump();
  EXPECT_TRUE(ScreenDriver::tapView(page_->inputBox_textView)) << ScreenDriver::dump();

  typeAndSend("再见");
  loop().advance(1);
  turns();
  ASSERT_TRUE(ScreenDriver::frontAlert()) << ScreenDriver::dump();
  nav_->pop(true);
  loop().advance(1);
  turns();
  EXPECT_FALSE(ScreenDriver::frontAlert()) << ScreenDriver::dump();
  EXPECT_TRUE(ScreenDriver::findByClassName("AlertControllerView").empty()) << ScreenDriver::dump();
  EXPECT_TRUE(ScreenDriver::tapView(root_->view())) << ScreenDriver::dump();
}

// The row's own countdown stands still while its encoder's alert waits,
// however long the person takes: the row is not shown failed meanwhile,
// goes out once when the alert is answered, and only then counts again.
// A row shown failed stays unsent whatever the page answers later.
TEST_F(ZQRChatConsultingVCTest, ARowWaitingOnItsEncodersAlertIsNotFailedAndGoesOutOnceAnswered) {
  connect();
  script("KernelCore.StringEncoder = function(t) { alert('请确认 ' + t); return 'E(' + t + ')'; }");
  typeAndSend("稍等");
  auto mine = rows().back();
  loop().advance(40);
  turns();
  ASSERT_TRUE(ScreenDriver::frontAlert()) << ScreenDriver::dump();
  EXPECT_EQ(mine->sendSucessState(), 0);
  EXPECT_EQ(ScreenDriver::dump().find("image=\"发送失败\""), std::string::npos) << ScreenDriver::dump();
  EXPECT_TRUE(sends().empty());

  ASSERT_TRUE(ScreenDriver::tapAlertButton("确定"));
  loop().advance(1);
  turns();
  ASSERT_EQ(sends().size(), 1u);
  EXPECT_EQ(sends()[0]["content"], "E(稍等)");
  EXPECT_EQ(mine->sendSucessState(), 0) << "sent, waiting for its echo";

  // No echo: the countdown goes on from where it stood and fails the row;
  // nothing sends it again.
  loop().advance(17);
  turns();
  EXPECT_EQ(mine->sendSucessState(), 2);
  EXPECT_NE(ScreenDriver::dump().find("image=\"发送失败\""), std::string::npos) << ScreenDriver::dump();
  script("KernelCore.StringEncoder = function(t) { throw new Error('down'); }");
  typeAndSend("失败");
  auto failed = rows().back();
  EXPECT_EQ(failed->sendSucessState(), 2) << "an encoder that throws fails its row at once";
  script("KernelCore.StringEncoder = function(t) { return 'E(' + t + ')'; }");
  typeAndSend("好了");
  loop().advance(20);
  turns();
  std::vector<std::string> sent;
  for (const auto& message : sends()) sent.push_back(message["content"].get<std::string>());
  EXPECT_EQ(sent, (std::vector<std::string>{"E(稍等)", "E(好了)"}));
}

// A chat server whose decoder spins to the per-run limit on every message
// of a burst holds the client for the page's budget, not for the burst:
// three decodings run and fail (their rows say they could not be read),
// every later one is refused with one warning for the window and waits,
// filed as it came; leaving keeps them so, none lost.
TEST_F(ZQRChatConsultingVCTest, ASlowDecoderBurstHoldsTheClientForThePagesBudgetAndLosesNoMessage) {
  const auto ticks = slowScriptClock();
  connect();
  script("var spun = []; KernelCore.StringDecoder = function(t) { spun.push(t); for (;;) {} }");
  platform::Runtime::clearReports();
  burst(1000);
  for (int turn = 0; turn < 500; ++turn) loop().advance(0.01);
  ASSERT_EQ(rows().size(), 4u);
  EXPECT_EQ(sections(), 4u);
  for (size_t i = 1; i < 4; ++i) {
    EXPECT_TRUE(rows()[i]->undecoded);
    EXPECT_EQ(rows()[i]->content(), "#" + std::to_string(i - 1)) << "kept as it came";
  }
  EXPECT_EQ(ScreenDriver::findByText(ZQRChatAcceptModel::kUndecodedText).size(), 3u) << ScreenDriver::dump();
  EXPECT_EQ(ZQRJSObjectManagement::shareJSOCManager()->receivedWaiting(), 997u);
  EXPECT_EQ(budgetWarnings(), 1u) << "one line for the window, not one per refusal";
  // Past the window, stretched by what the runs spent over the budget: on
  // this clock, which moves at every look, each refusal's looks count too.
  *ticks += 50 * kSlowWindow.count();
  auto spun = driver_->runScript("spun");
  ASSERT_TRUE(spun.ok()) << spun.error;
  EXPECT_EQ(spun.value, json({"#0", "#1", "#2"})) << "runs up to the budget, then none";
  EXPECT_EQ(dataManager::sharedManager()->undecodedRows(kChatUid, 2000).size(), 1000u) << "filed while waiting";

  ASSERT_TRUE(ScreenDriver::back());
  loop().advance(1);
  page_.reset();
  turns();
  const auto kept = dataManager::sharedManager()->undecodedRows(kChatUid, 2000);
  ASSERT_EQ(kept.size(), 1000u);
  for (size_t i = 0; i < kept.size(); ++i) ASSERT_EQ(kept[i]->content(), "#" + std::to_string(i)) << "in order";
}

// A burst the page's window refuses waits for the page to run again:
// nothing shows meanwhile, every message is filed as it came, then each
// shows in its order and its row takes the decoded text.
TEST_F(ZQRChatConsultingVCTest, ABurstTheWindowRefusesWaitsAndEveryMessageShowsInOrderOnceThePageRuns) {
  const auto ticks = slowScriptClock();
  connect();
  script("KernelCore.StringDecoder = function(t) { return 'read ' + t; }");
  // The page spends its budget on scripts of its own, the last of them
  // after sending a burst.
  platform::Runtime::clearReports();
  for (int i = 0; i < 2; ++i) driver_->runScript("for (;;) {}");
  driver_->runScript("for (var i = 0; i < 20; ++i) jsObject.onReceivedMessage('{\"type\": 2007, \"sessionId\": "
                     "\"S1\", \"content\": \"#' + i + '\"}'); for (;;) {}");
  for (int turn = 0; turn < 50; ++turn) loop().advance(0.1);
  EXPECT_EQ(rows().size(), 1u) << "nothing shown while the page may not run";
  EXPECT_EQ(ZQRJSObjectManagement::shareJSOCManager()->receivedWaiting(), 20u);
  const auto waiting = dataManager::sharedManager()->undecodedRows(kChatUid, 100);
  ASSERT_EQ(waiting.size(), 20u);
  for (size_t i = 0; i < waiting.size(); ++i) EXPECT_EQ(waiting[i]->content(), "#" + std::to_string(i));
  EXPECT_EQ(budgetWarnings(), 1u);

  // The window passes on the scripts' clock.
  *ticks += 2 * kSlowWindow.count();
  for (int turn = 0; turn < 30; ++turn) loop().advance(0.1);
  ASSERT_EQ(rows().size(), 21u);
  EXPECT_EQ(sections(), 21u);
  std::vector<int64_t> ids;
  for (size_t i = 1; i < rows().size(); ++i) {
    EXPECT_EQ(rows()[i]->content(), "read #" + std::to_string(i - 1));
    EXPECT_FALSE(rows()[i]->undecoded);
    ids.push_back(rows()[i]->storeId.value_or(0));
  }
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end())) << "filed as they came";
  EXPECT_EQ(ZQRJSObjectManagement::shareJSOCManager()->receivedWaiting(), 0u);
  EXPECT_EQ(budgetWarnings(), 1u);
  EXPECT_TRUE(dataManager::sharedManager()->undecodedRows(kChatUid, 100).empty());
  EXPECT_EQ(ids.front(), waiting.front()->storeId.value_or(-1)) << "the rows filed on arrival, decoded in place";
}

// A pull while messages wait for their decoder lists their filed rows; each
// message, once decoded, takes its row instead of adding a second one.
TEST_F(ZQRChatConsultingVCTest, APullWhileMessagesWaitListsEachOfThemOnce) {
  const auto ticks = slowScriptClock();
  connect();
  script("KernelCore.StringDecoder = function(t) { return 'read ' + t; }");
  for (int i = 0; i < 2; ++i) driver_->runScript("for (;;) {}");
  driver_->runScript("for (var i = 0; i < 2; ++i) jsObject.onReceivedMessage('{\"type\": 2007, \"sessionId\": "
                     "\"S1\", \"content\": \"#' + i + '\"}'); for (;;) {}");
  for (int turn = 0; turn < 20; ++turn) loop().advance(0.1);
  ASSERT_EQ(ZQRJSObjectManagement::shareJSOCManager()->receivedWaiting(), 2u);
  pull();
  ASSERT_EQ(rows().size(), 3u);
  EXPECT_EQ(ScreenDriver::findByText(ZQRChatAcceptModel::kUndecodedText).size(), 2u) << ScreenDriver::dump();

  *ticks += 2 * kSlowWindow.count();
  for (int turn = 0; turn < 30; ++turn) loop().advance(0.1);
  EXPECT_EQ(ZQRJSObjectManagement::shareJSOCManager()->receivedWaiting(), 0u);
  EXPECT_EQ(rows().size(), 3u);
  EXPECT_EQ(sections(), 3u);
  EXPECT_TRUE(ScreenDriver::findByText(ZQRChatAcceptModel::kUndecodedText).empty()) << ScreenDriver::dump();
  for (const char* text : {"read #0", "read #1", "hello"}) {
    EXPECT_EQ(ScreenDriver::findByText(text).size(), 1u) << text << "\n" << ScreenDriver::dump();
  }
}

// A message whose decoder throws is not filed blank: it is kept with the
// text as it came, its row says it could not be read, and the chat's next
// opening decodes it again.
TEST_F(ZQRChatConsultingVCTest, AMessageTheDecoderCannotReadIsKeptShownAsSuchAndDecodedOnTheNextOpening) {
  connect();
  script("var read = KernelCore.StringDecoder; "
         "KernelCore.StringDecoder = function(t) { if (t === 'bad') throw new Error('down'); return read(t); }");
  receive({{"type", 2007}, {"content", "bad"}, {"sessionId", "S1"}, {"time", "2026-01-01 20:01:00"}});
  receive({{"type", 2007}, {"content", "c2"}, {"sessionId", "S1"}, {"time", "2026-01-01 20:02:00"}});
  ASSERT_EQ(rows().size(), 3u);
  EXPECT_TRUE(rows()[1]->undecoded);
  EXPECT_EQ(rows()[2]->content(), "again") << "the next message is not held";
  EXPECT_EQ(ScreenDriver::findByText(ZQRChatAcceptModel::kUndecodedText).size(), 1u) << ScreenDriver::dump();
  auto kept = dataManager::sharedManager()->undecodedRows(kChatUid, 10);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0]->content(), "bad");

  // Opened again, the page's decoder reads it.
  leaveAndOpenAgain();
  EXPECT_TRUE(dataManager::sharedManager()->undecodedRows(kChatUid, 10).empty());
  pull();
  std::vector<std::string> shown;
  for (const auto& row : rows()) shown.push_back(row->content().value_or("-"));
  EXPECT_EQ(shown, (std::vector<std::string>{"hello", "read at last", "again"}));
  EXPECT_TRUE(ScreenDriver::findByText(ZQRChatAcceptModel::kUndecodedText).empty()) << ScreenDriver::dump();
}

// A decoder that never ends, in a page whose heap has no deadline of its
// own: the client ends the page's script host at the run's limit and
// grace, and the message is not lost: it is kept with its received text and
// read when the chat opens again.
TEST_F(ZQRChatConsultingVCTest, AMessageWhoseDecoderHostWasEndedIsKeptAndReadOnTheNextOpening) {
  const auto kept = uikit::WebContentView::scriptLimits();
  auto limits = kept;
  // The host's clock stands still, so only the client's bound ends the
  // spin. The bound is far above what the page's other runs take on a
  // loaded machine, and the window and the turn let the spin's time pass.
  limits.hostClock.step = std::chrono::milliseconds(0);
  limits.timeLimit = std::chrono::seconds(1);
  limits.grace = std::chrono::seconds(1);
  limits.windowBudget = std::chrono::hours(1);
  limits.yieldSlice = std::chrono::hours(1);
  uikit::WebContentView::setScriptLimits(limits);
  connect();
  script("var read = KernelCore.StringDecoder; "
         "KernelCore.StringDecoder = function(t) { if (t === 'spin') for (;;) {} return read(t); }");
  receive({{"type", 2007}, {"content", "spin"}, {"sessionId", "S1"}, {"time", "2026-01-01 20:01:00"}});
  ASSERT_EQ(rows().size(), 2u);
  EXPECT_TRUE(rows()[1]->undecoded);
  EXPECT_EQ(rows()[1]->content(), "spin");
  EXPECT_EQ(ScreenDriver::findByText(ZQRChatAcceptModel::kUndecodedText).size(), 1u) << ScreenDriver::dump();
  EXPECT_EQ(dataManager::sharedManager()->undecodedRows(kChatUid, 10).size(), 1u);
  // The page is a page no more until it loads again.
  EXPECT_FALSE(driver_->runScript("1").ok());

  uikit::WebContentView::setScriptLimits(kept);
  leaveAndOpenAgain();
  EXPECT_TRUE(dataManager::sharedManager()->undecodedRows(kChatUid, 10).empty());
  EXPECT_TRUE(ScreenDriver::findByText(ZQRChatAcceptModel::kUndecodedText).empty()) << ScreenDriver::dump();
}

// A message over the chat's size cap is not dropped unseen: its row says
// it was too large, in its place, one Warning gives its size, and the
// message after it shows as usual.
TEST_F(ZQRChatConsultingVCTest, AMessageOverTheCapShowsARowThatSaysSoAndTheNextMessageShows) {
  // Room for the page to build the message and send it.
  auto limits = uikit::WebContentView::scriptLimits();
  limits.memoryCap = size_t{64} << 20;
  limits.timeLimit = std::chrono::minutes(2);
  limits.windowBudget = std::chrono::hours(1);
  limits.yieldSlice = std::chrono::hours(1);
  uikit::WebContentView::setScriptLimits(limits);
  connect();
  platform::Runtime::clearReports();
  auto sent = driver_->runScript(
      "var s = 'x'; while (s.length < 1048576) s += s; "
      "jsObject.onReceivedMessage(JSON.stringify({type: 2007, sessionId: 'S1', content: s}));");
  ASSERT_TRUE(sent.ok()) << sent.error;
  turns();
  receive({{"type", 2007}, {"content", "c2"}, {"sessionId", "S1"}, {"time", "2026-01-01 20:02:00"}});

  for (const char* text : {ZQRJSObjectManagement::kTooLargeText, "again"}) {
    EXPECT_EQ(ScreenDriver::findByText(text).size(), 1u) << text << "\n" << ScreenDriver::dump();
  }
  std::vector<std::string> listed;
  for (const auto& row : rows()) listed.push_back(row->shownText());
  EXPECT_EQ(listed, (std::vector<std::string>{"hello", ZQRJSObjectManagement::kTooLargeText, "again"}));
  EXPECT_EQ(sections(), 3u);
  size_t warnings = 0;
  for (const auto& report : platform::Runtime::reports()) {
    if (report.message.find("over the chat's cap") == std::string::npos) continue;
    ++warnings;
    EXPECT_EQ(report.severity, platform::Runtime::Severity::Warning);
    const auto bytes = (1u << 20) + json({{"type", 2007}, {"sessionId", "S1"}, {"content", ""}}).dump().size();
    EXPECT_NE(report.message.find(std::to_string(bytes) + " bytes"), std::string::npos) << report.message;
  }
  EXPECT_EQ(warnings, 1u);

  // Kept in the history as it was shown (at the time it came here).
  leaveAndOpenAgain();
  pull();
  std::multiset<std::string> shown;
  for (const auto& row : rows()) shown.insert(row->shownText());
  EXPECT_EQ(shown, (std::multiset<std::string>{"hello", ZQRJSObjectManagement::kTooLargeText, "again"}));
}

TEST_F(ZQRChatConsultingVCTest, AMessageJustUnderTheCapIsDecodedAndShown) {
  // A mebibyte crosses to the script host and back, decoded, on the real
  // clock. (A far time limit: a loaded machine may take a while over it;
  // what a value's size may add to a run's bound is the host tests' case.
  // Room in the heap for the chat server's page to build it.)
  auto limits = uikit::WebContentView::scriptLimits();
  limits.memoryCap = size_t{64} << 20;
  limits.timeLimit = std::chrono::seconds(30);
  limits.grace = platform::script::PageLimits::kDefaultGrace;
  limits.hostClock.step.reset();
  uikit::WebContentView::setScriptLimits(limits);
  connect();
  const size_t overhead = json({{"type", 2007}, {"sessionId", "S1"}, {"content", ""}}).dump().size();
  const size_t length = (size_t{1} << 20) - overhead;
  auto sent = driver_->runScript("var s = 'y'.repeat(" + std::to_string(length) +
                                 "); jsObject.onReceivedMessage(JSON.stringify({type: 2007, sessionId: 'S1', "
                                 "content: s}));");
  ASSERT_TRUE(sent.ok()) << sent.error;
  turns();
  receive({{"type", 2007}, {"content", "c2"}, {"sessionId", "S1"}, {"time", "2026-01-01 20:02:00"}});
  std::vector<size_t> sizes;
  for (const auto& row : rows()) sizes.push_back(row->shownText().size());
  ASSERT_EQ(sizes.size(), 3u) << ScreenDriver::dump();
  EXPECT_EQ(sizes[1], length) << "the whole message, decoded";
  EXPECT_EQ(rows()[2]->shownText(), "again");
}

// A burst of kKilledBurst messages through a decoder slow enough to be
// caught part way. The child of the case below runs it on the parent's
// sandbox, tells the parent once some of it is decoded, and decodes on
// until it is killed.
constexpr int kKilledBurst = 300;
std::string readingPageScript(int spin) {
  return std::string(kConsultingPageScript) + "KernelCore.StringDecoder = function(t) { for (var k = 0; k < " +
         std::to_string(spin) + "; ++k) {} return 'read ' + t; };";
}

TEST_F(ZQRChatConsultingVCTest, KilledWhileDecodingChild) {
  const char* root = std::getenv("QF_CHAT_KILL_ROOT");
  if (root == nullptr || !qf::testing::KilledCase::inChild())
    GTEST_SKIP() << "run by AClientKilledWhileDecodingABurstKeepsEveryMessageOnce";
  // Killed, it cleans up nothing: it works in the parent's folder only.
  const auto own = sandboxRoot();
  platform::Sandbox::shared().setRoot(root);
  std::filesystem::remove_all(own);
  // One decoding per turn: once a run took the page's slice of a turn, the
  // next waits for the next turn.
  auto limits = uikit::WebContentView::scriptLimits();
  limits.timeLimit = std::chrono::minutes(2);
  limits.windowBudget = std::chrono::hours(1);
  limits.yieldSlice = std::chrono::milliseconds(1);
  uikit::WebContentView::setScriptLimits(limits);
  uikit::WebContentView::attachPageScript(http_->baseUrl() + ZQRJSObjectManagement::kPagePath,
                                          readingPageScript(20000));
  open();
  loop().advance(1);
  burst(kKilledBurst);
  const auto decoded = [&] { return rows().size() >= 10; };
  for (int turn = 0; turn < 100000 && !decoded(); ++turn) loop().advance(0.01);
  ASSERT_TRUE(decoded()) << "rows shown: " << rows().size();
  ASSERT_GT(ZQRJSObjectManagement::shareJSOCManager()->receivedWaiting(), 0u) << "the burst was decoded at once";
  ASSERT_TRUE(qf::testing::KilledCase::tell());
  while (ZQRJSObjectManagement::shareJSOCManager()->receivedWaiting() > 0) loop().advance(0.01);
  for (;;) ::pause();
}

// The rows of a store file: content and whether it is still undecoded, in
// filing order.
std::vector<std::pair<std::string, bool>> storedRows(const std::filesystem::path& file) {
  std::vector<std::pair<std::string, bool>> rows;
  sqlite3* db = nullptr;
  // Opened for writing, as the next client opens it: a transaction the
  // killed child left half done is rolled back on the way in (a read-only
  // connection cannot, and reads nothing past its journal).
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT content, undecoded FROM ZQRChatAcceptEntity ORDER BY id", -1, &statement,
                       nullptr);
    while (statement && sqlite3_step(statement) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      rows.emplace_back(text ? text : "", sqlite3_column_int(statement, 1) != 0);
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close_v2(db);
  return rows;
}

// A client killed while a burst is being decoded keeps every message the
// chat server delivered, each once, whether decoded or not, and the next
// opening decodes the rest.
TEST_F(ZQRChatConsultingVCTest, AClientKilledWhileDecodingABurstKeepsEveryMessageOnce) {
  const std::filesystem::path root = sandboxRoot() / "child";
  std::filesystem::create_directories(root);
  // Told once part of the burst is decoded.
  const auto child = qf::testing::KilledCase::run("ZQRChatConsultingVCTest.KilledWhileDecodingChild",
                                              {"QF_CHAT_KILL_ROOT=" + root.string()});
  ASSERT_TRUE(child.told) << "the child did not get part of its burst decoded:\n" << child.output;

  // Every message once, as it came or decoded, in the order it came.
  platform::Sandbox::shared().setRoot(root);
  const auto file = platform::Sandbox::shared().documents() / dataManager::kFileName;
  auto kept = storedRows(file);
  ASSERT_EQ(kept.size(), size_t{kKilledBurst});
  size_t undecoded = 0;
  for (int i = 0; i < kKilledBurst; ++i) {
    const auto& [content, waits] = kept[static_cast<size_t>(i)];
    const std::string came = "#" + std::to_string(i);
    EXPECT_EQ(content, waits ? came : "read " + came) << i;
    undecoded += waits ? 1 : 0;
  }
  EXPECT_GT(undecoded, 0u) << "killed part way";
  EXPECT_LT(undecoded, size_t{kKilledBurst}) << "killed part way";

  // The next opening decodes what was left.
  auto limits = uikit::WebContentView::scriptLimits();
  limits.windowBudget = std::chrono::hours(1);
  uikit::WebContentView::setScriptLimits(limits);
  uikit::WebContentView::attachPageScript(http_->baseUrl() + ZQRJSObjectManagement::kPagePath, readingPageScript(0));
  open();
  auto engine = ZQRJSObjectManagement::shareJSOCManager();
  for (int turn = 0; turn < 10 * kKilledBurst && engine->receivedWaiting() > 0; ++turn) loop().advance(0.01);
  turns();
  kept = storedRows(file);
  ASSERT_EQ(kept.size(), size_t{kKilledBurst});
  for (int i = 0; i < kKilledBurst; ++i) {
    EXPECT_EQ(kept[static_cast<size_t>(i)], std::make_pair("read #" + std::to_string(i), false)) << i;
  }
  driver_.reset();
  page_.reset();
  engine.reset();
  ZQRJSObjectManagement::resetShared();
  platform::Sandbox::shared().setRoot(sandboxRoot());
}

// A burst filed one message a turn. The child of the case below runs it on
// the parent's sandbox, stops once half of it is filed, with a batch open,
// tells the parent how many messages it filed and how many another process
// reads as committed, and is killed there.
TEST_F(ZQRChatConsultingVCTest, KilledWhileFilingChild) {
  const char* root = std::getenv("QF_CHAT_KILL_ROOT");
  if (root == nullptr || !qf::testing::KilledCase::inChild())
    GTEST_SKIP() << "run by AClientKilledWhileFilingABurstKeepsWhatWasCommittedOnce";
  const auto own = sandboxRoot();
  platform::Sandbox::shared().setRoot(root);
  std::filesystem::remove_all(own);
  open();
  loop().advance(1);
  burst(kKilledBurst);
  auto engine = ZQRJSObjectManagement::shareJSOCManager();
  const size_t half = kKilledBurst / 2;
  while (engine->receivedWaiting() < half && loop().runOnce()) {
  }
  const auto file = platform::Sandbox::shared().documents() / dataManager::kFileName;
  std::printf("filed %zu committed %zu\n", engine->receivedWaiting(), storedRows(file).size());
  std::fflush(stdout);
  ASSERT_TRUE(qf::testing::KilledCase::tell());
  for (;;) ::pause();
}

// A client killed while it files a burst keeps every message of the
// batches it committed, each once and in order, and loses at most those of
// the batch still open; the next opening decodes what it kept.
TEST_F(ZQRChatConsultingVCTest, AClientKilledWhileFilingABurstKeepsWhatWasCommittedOnce) {
  const std::filesystem::path root = sandboxRoot() / "child";
  std::filesystem::create_directories(root);
  const auto child = qf::testing::KilledCase::run("ZQRChatConsultingVCTest.KilledWhileFilingChild",
                                                  {"QF_CHAT_KILL_ROOT=" + root.string()});
  ASSERT_TRUE(child.told) << "the child did not file half its burst:\n" << child.output;
  std::smatch told;
  ASSERT_TRUE(std::regex_search(child.output, told, std::regex("filed (\\d+) committed (\\d+)"))) << child.output;
  const size_t filed = std::stoul(told[1]);
  const size_t committed = std::stoul(told[2]);
  ASSERT_EQ(filed, size_t{kKilledBurst / 2});
  EXPECT_GT(committed, 0u) << "nothing was committed while the burst was filed";

  platform::Sandbox::shared().setRoot(root);
  const auto file = platform::Sandbox::shared().documents() / dataManager::kFileName;
  auto kept = storedRows(file);
  EXPECT_GE(kept.size(), committed) << "a committed message is gone";
  EXPECT_LE(filed - std::min(filed, kept.size()), dataManager::kBatchWrites) << "more than the open batch is gone";
  ASSERT_LE(kept.size(), filed);
  for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i], std::make_pair("#" + std::to_string(i), true)) << i;

  auto limits = uikit::WebContentView::scriptLimits();
  limits.windowBudget = std::chrono::hours(1);
  uikit::WebContentView::setScriptLimits(limits);
  uikit::WebContentView::attachPageScript(http_->baseUrl() + ZQRJSObjectManagement::kPagePath, readingPageScript(0));
  open();
  auto engine = ZQRJSObjectManagement::shareJSOCManager();
  for (int turn = 0; turn < 10 * kKilledBurst && engine->receivedWaiting() > 0; ++turn) loop().advance(0.01);
  turns();
  const auto decoded = storedRows(file);
  ASSERT_EQ(decoded.size(), kept.size());
  for (size_t i = 0; i < decoded.size(); ++i)
    EXPECT_EQ(decoded[i], std::make_pair("read #" + std::to_string(i), false)) << i;
  driver_.reset();
  page_.reset();
  engine.reset();
  ZQRJSObjectManagement::resetShared();
  platform::Sandbox::shared().setRoot(sandboxRoot());
}

// Back from the chat and straight in again, while the leaving page is
// still on its way out: the leaving page closes its own chat, not the new
// one, whose sends go out.
TEST_F(ZQRChatConsultingVCTest, BackAndInAgainWithinThePopGivesAWorkingChat) {
  connect();
  ZQRJSObjectManagement::shareJSOCManager()->setIsConnect(true);
  ASSERT_TRUE(ScreenDriver::back());
  // The Mine tab's way in, before the pop has ended.
  auto leaving = std::move(page_);
  page_ = std::make_shared<ZQRChatConsultingVC>();
  page_->setBaseUrl(http_->baseUrl());
  nav_->push(page_, false);
  leaving.reset();
  loop().advance(1);
  turns();
  auto engine = ZQRJSObjectManagement::shareJSOCManager();
  ASSERT_TRUE(engine->mWebView()) << "the new page's chat is open";
  driver_ = std::make_unique<uikit::WebPageDriver>(engine->mWebView()->webView());
  ASSERT_TRUE(settled(*engine->mWebView()->webView()));
  turns();
  script("jsObject.wsOnOpen()");
  receive({{"type", 2007}, {"content", "c1"}, {"sessionId", "S1"}});
  typeAndSend("还在吗");
  loop().advance(1);
  turns();
  EXPECT_FALSE(ScreenDriver::frontAlert()) << ScreenDriver::dump();
  ASSERT_EQ(sends().size(), 1u);
  EXPECT_EQ(sends()[0]["content"], "E(还在吗)");
}

// The person's back, coming while a burst of slow decodings waits, is
// served after one decoding, not after the burst; the chat then closes
// and nothing queued for it runs any more.
TEST_F(ZQRChatConsultingVCTest, BackIsServedBetweenSlowDecodingsAndLeavingDropsTheRest) {
  const auto ticks = slowScriptClock();
  connect();
  script("KernelCore.StringDecoder = function(t) { for (;;) {} }");
  burst(1000);
  const int64_t burstSent = ticks->load();
  int64_t atBack = -1;
  int64_t left = -1;
  bool served = false;
  // The person's tap arrives behind the server's messages.
  platform::RunLoop::main().post([&] {
    atBack = ticks->load();
    served = static_cast<bool>(ScreenDriver::back());
    left = ticks->load();
  });
  loop().advance(0);
  ASSERT_TRUE(served) << ScreenDriver::dump();
  EXPECT_LT(atBack - burstSent, 2 * kSlowLimit.count()) << "at most one decoding before the tap";
  loop().advance(1);
  turns();
  EXPECT_EQ(nav_->topViewController(), root_);
  EXPECT_FALSE(ZQRJSObjectManagement::shareJSOCManager()->mWebView());
  loop().advance(30);
  turns();
  EXPECT_LT(ticks->load() - left, kSlowLimit.count()) << "no decoding of the closed chat ran";
}

}  // namespace
}  // namespace qf::web::chat

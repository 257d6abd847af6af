/*
 * Tests how a chat message model reads server JSON, writes its own JSON, runs its sending time-out
 * and keeps its picture on disk. Time passes through advance(), so the 16 second limit is checked
 * to a tenth of a second without waiting. The fixture counts time-out notifications, and the
 * picture tests compare what the model reports with the files found in the sandbox. Saved pictures
 * are tied to a model by the name in strURl alone, which is why several tests look at the name and
 * the file separately.
 */
#include "web/chat/ZQRChatAcceptModel.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>

#include "platform/media/ImageCodec.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/Sandbox.h"
#include "platform/ui/Image.h"
#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::web::chat {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class ZQRChatAcceptModelTest : public qf::testing::RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    // The callback writes to this fixture, so its token is kept in a member and dropped in
    // TearDown before the base is torn down.
    token_ = platform::NotificationCenter::defaultCenter().addObserver(
        ZQRChatAcceptModel::kTimeOutNotification, nullptr, [this](const platform::Notification&) { ++timeOuts_; });
  }
  void TearDown() override {
    token_.reset();
    RuntimeFixture::TearDown();
  }
  // Asks the sandbox on each call, so the path follows a later setRoot(); the link test depends on
  // that.
  fs::path imageFolder() const { return platform::Sandbox::shared().caches() / ZQRChatAcceptModel::kImageFolder; }

  std::shared_ptr<platform::ObserverToken> token_;
  int timeOuts_ = 0;
};

TEST_F(ZQRChatAcceptModelTest, OnlyTheServerKeysSetFieldsAndWrongKindsStayUnset) {
  // Server values may come in the other scalar kind: the string "2007" becomes the number 2007,
  // and the number 42 becomes the string "42". The keys from strURl on name client-side fields and
  // must have no effect.
  auto model = ZQRChatAcceptModel::initWithDic(json{{"type", "2007"},
                                                    {"number", 7},
                                                    {"consumerId", 42},
                                                    {"consumerName", "Ann"},
                                                    {"content", "hi"},
                                                    {"sessionId", "s-1"},
                                                    {"channelConnectId", "cc"},
                                                    {"param", "p"},
                                                    {"agentName", "Bo"},
                                                    {"time", "2017-03-05 14:05:09"},
                                                    {"channelType", "web"},
                                                    {"agentId", "a9"},
                                                    {"clientMsgId", "c1"},
                                                    {"strURl", "../../Documents/chat.db"},
                                                    {"uid", "evil"},
                                                    {"sendSucessState", 1},
                                                    {"dealWithHeight", 99},
                                                    {"countSeconds", -5},
                                                    {"iamgeIsShu", true}});
  EXPECT_EQ(model->type, 2007);
  EXPECT_EQ(model->number, 7);
  EXPECT_EQ(model->consumerId, "42");
  EXPECT_EQ(model->consumerName, "Ann");
  EXPECT_EQ(model->content(), "hi");
  EXPECT_EQ(model->sessionId, "s-1");
  EXPECT_EQ(model->channelConnectId, "cc");
  EXPECT_EQ(model->param, "p");
  EXPECT_EQ(model->agentName, "Bo");
  EXPECT_EQ(model->time, "2017-03-05 14:05:09");
  EXPECT_EQ(model->channelType, "web");
  EXPECT_EQ(model->agentId, "a9");
  EXPECT_EQ(model->clientMsgId, "c1");
  // Client-side fields are the client's alone.
  EXPECT_EQ(model->strURl, std::nullopt);
  EXPECT_EQ(model->uid, std::nullopt);
  EXPECT_EQ(model->sendSucessState(), 0);
  EXPECT_EQ(model->dealWithHeight, 0);
  EXPECT_FALSE(model->iamgeIsShu);
  // Thirty seconds is well past the 16 second limit, so a chain started by parsing, or by the
  // countSeconds key, would have been counted by now.
  advance(30);
  EXPECT_EQ(timeOuts_, 0) << "no time-out starts";

  // An array, a null, an object and a boolean are not converted the way numbers and strings are;
  // each leaves its field unset.
  auto odd = ZQRChatAcceptModel::initWithDic(
      json{{"type", json::array()}, {"content", nullptr}, {"sessionId", json::object()}, {"agentName", true}});
  EXPECT_EQ(odd->type, std::nullopt);
  EXPECT_EQ(odd->content(), std::nullopt);
  EXPECT_EQ(odd->sessionId, std::nullopt);
  EXPECT_EQ(odd->agentName, std::nullopt);
  // A document that is not an object at all still gives a model, just one with nothing set.
  EXPECT_EQ(ZQRChatAcceptModel::initWithDic(json::array({1}))->type, std::nullopt);
}

TEST_F(ZQRChatAcceptModelTest, EmptyContentReadsAsOneBlankAndPromptFollowsTheType) {
  auto model = ZQRChatAcceptModel::make();
  model->setContent("");
  EXPECT_EQ(model->content(), " ");
  // For both types the setter is given the opposite of what is then read: 2007 stays false after
  // true, and 20141 stays true after false.
  model->type = 2007;
  model->setIsPrompt(true);
  EXPECT_FALSE(model->isPrompt());
  model->type = 20141;
  model->setIsPrompt(false);
  EXPECT_TRUE(model->isPrompt());
}

TEST_F(ZQRChatAcceptModelTest, JsonTextIsOneLineWithTheSixKeys) {
  auto model = ZQRChatAcceptModel::make();
  // The written type does not come from this field: the model holds 2007 while the text below
  // carries 1005.
  model->type = 2007;
  model->clientMsgId = "20170305020509007";
  model->setContent("");
  const std::string text = model->getJsonString();
  EXPECT_EQ(text.find('\n'), std::string::npos);
  // Checked on the raw text because parsing would hide the spacing: two blanks before the key and
  // one on each side of the colon.
  EXPECT_NE(text.find("  \"type\" : 1005"), std::string::npos) << text;
  const json back = json::parse(text);
  // Unset sessionId and consumerId are written as empty strings, and an unset consumerName gets a
  // default name.
  EXPECT_EQ(back, (json{{"sessionId", ""},
                        {"content", " "},
                        {"consumerId", ""},
                        {"type", 1005},
                        {"consumerName", "APP_iOS-user"},
                        {"clientMsgId", "20170305020509007"}}));

  // Unset content is written as "", unlike content set to "", which was written as one blank
  // above.
  model->setContent(std::nullopt);
  model->sessionId = "s";
  model->consumerId = "666666";
  model->consumerName = "Sure";
  const json named = json::parse(model->getJsonString());
  EXPECT_EQ(named["content"], "");
  EXPECT_EQ(named["sessionId"], "s");
  EXPECT_EQ(named["consumerName"], "Sure");
  EXPECT_EQ(named.size(), 6u);
}

TEST_F(ZQRChatAcceptModelTest, TimeOutFailsTheMessageOnceAtSixteenSeconds) {
  auto model = ZQRChatAcceptModel::initWithTiming();
  // 15.9 s is just short of the limit; the next 0.1 s reaches 16 exactly, which must already count
  // as run out.
  advance(15.9);
  EXPECT_EQ(model->sendSucessState(), 0);
  EXPECT_EQ(timeOuts_, 0);
  advance(0.1);
  EXPECT_EQ(model->sendSucessState(), 2);
  EXPECT_EQ(timeOuts_, 1);
  advance(60);
  EXPECT_EQ(timeOuts_, 1);

  // Back to sending after the run-out: a fresh 16 s.
  model->setSendSucessState(0);
  advance(15.5);
  EXPECT_EQ(timeOuts_, 1);
  advance(0.5);
  EXPECT_EQ(timeOuts_, 2);
  EXPECT_EQ(model->sendSucessState(), 2);
}

TEST_F(ZQRChatAcceptModelTest, SentOrRunningChainsPostNothingMore) {
  auto sent = ZQRChatAcceptModel::initWithTiming();
  // The message is marked as sent 10 s in, so the 30 s that follow pass the limit at 16 s without
  // changing the state back to failed.
  advance(10);
  sent->setSendSucessState(1);
  advance(30);
  EXPECT_EQ(timeOuts_, 0);
  EXPECT_EQ(sent->sendSucessState(), 1);

  // Set to 0 while its chain runs: still one chain, one notification.
  auto running = ZQRChatAcceptModel::initWithTiming();
  // 5 s and 11 s make 16 from the first start. Had setting 0 restarted the chain, the notification
  // would be due at 21 s; had it added a second chain, the later 30 s would bring a second one.
  advance(5);
  running->setSendSucessState(0);
  advance(11);
  EXPECT_EQ(timeOuts_, 1);
  advance(30);
  EXPECT_EQ(timeOuts_, 1);

  // A plain model has no time-out until it is resent.
  auto picture = ZQRChatAcceptModel::make();
  advance(30);
  EXPECT_EQ(picture->sendSucessState(), 0);
  // The state already reads 0 on a plain model, so it is moved to 2 first; the change from 2 back
  // to 0 is what starts the chain.
  picture->setSendSucessState(2);
  picture->setSendSucessState(0);
  advance(16);
  EXPECT_EQ(picture->sendSucessState(), 2);
  // One notification from the running model and one from the picture.
  EXPECT_EQ(timeOuts_, 2);
}

TEST_F(ZQRChatAcceptModelTest, RunningChainKeepsItsModel) {
  std::weak_ptr<ZQRChatAcceptModel> weak;
  {
    auto model = ZQRChatAcceptModel::initWithTiming();
    // After this block the test holds just a weak pointer, so the model lives on only if its chain
    // owns it.
    weak = model;
  }
  advance(8);
  EXPECT_FALSE(weak.expired());
  advance(8);
  EXPECT_EQ(timeOuts_, 1);
  // Pending work is run out before the check, so that whatever still holds the model after the
  // notification can let it go.
  runUntilIdle();
  EXPECT_TRUE(weak.expired());
}

TEST_F(ZQRChatAcceptModelTest, PictureIsSavedAsJpegUnderANewNameAndReadBack) {
  struct Case {
    uikit::Size size;
    bool tall;
  };
  // Tall means strictly higher than wide: 300x400 sets the flag, while 400x300 and the square
  // 200x200 do not.
  for (const auto& c : {Case{{300, 400}, true}, Case{{400, 300}, false}, Case{{200, 200}, false}}) {
    auto model = ZQRChatAcceptModel::make();
    auto picture = uikit::Image::solid(uikit::Color::rgb(200, 30, 30), c.size);
    model->saveData(picture);
    EXPECT_EQ(model->iamgeIsShu, c.tall) << c.size.width << "x" << c.size.height;
    ASSERT_TRUE(model->strURl);
    // 17 digits, a dash and 8 hex digits, as in 20270101000000000-0123abcd; the name has no
    // extension.
    EXPECT_TRUE(std::regex_match(*model->strURl, std::regex("[0-9]{17}-[0-9a-f]{8}"))) << *model->strURl;
    const fs::path file = imageFolder() / *model->strURl;
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, platform::media::ImageCodec::shared().encodeJPEG(*picture, 0.1));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask drops the file type bits; 0600 lets the owner alone read and write the picture.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    auto back = model->cacheData();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size(), c.size);
  }
}

TEST_F(ZQRChatAcceptModelTest, TwoPicturesOfOneMillisecondGetTwoFiles) {
  auto picture = uikit::Image::solid(uikit::Color::black(), {10, 10});
  auto first = ZQRChatAcceptModel::make();
  auto second = ZQRChatAcceptModel::make();
  // Time is not advanced between the two saves, so the 17 digits come out equal and the 8 hex
  // digits must tell the files apart.
  first->saveData(picture);
  second->saveData(picture);
  ASSERT_TRUE(first->strURl && second->strURl);
  EXPECT_EQ(first->strURl->substr(0, 17), second->strURl->substr(0, 17));
  EXPECT_NE(first->strURl, second->strURl);
  EXPECT_TRUE(fs::exists(imageFolder() / *first->strURl));
  EXPECT_TRUE(fs::exists(imageFolder() / *second->strURl));
}

TEST_F(ZQRChatAcceptModelTest, MissingOrUnwritablePicturesGiveNone) {
  auto model = ZQRChatAcceptModel::make();
  EXPECT_EQ(model->cacheData(), nullptr);
  model->saveData(nullptr);
  EXPECT_EQ(model->strURl, std::nullopt);

  model->saveData(uikit::Image::solid(uikit::Color::black(), {10, 10}));
  ASSERT_TRUE(model->strURl);
  // Removing the file leaves strURl on the model, so a set name does not promise a picture;
  // cacheData() then gives null.
  ZQRChatAcceptModel::removeImageData(*model->strURl);
  EXPECT_EQ(model->cacheData(), nullptr);
  model->strURl = "../../Documents/x";
  EXPECT_EQ(model->cacheData(), nullptr);

  // A caches folder that cannot hold the picture folder.
  fs::remove_all(imageFolder());
  { std::ofstream(imageFolder()) << "not a folder"; }
  // With a plain file at the folder's name nothing can be stored, yet saveData() still sets
  // strURl. Callers learn of the failure from cacheData().
  auto blocked = ZQRChatAcceptModel::make();
  blocked->saveData(uikit::Image::solid(uikit::Color::black(), {10, 10}));
  EXPECT_TRUE(blocked->strURl);
  EXPECT_EQ(blocked->cacheData(), nullptr);
}

// What stands in a person's folder: each path below it, a file by its bytes.
std::map<std::string, std::string> filesOf(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // The key is made before the kind is known, so folders are listed too and an empty folder
    // added or lost shows up in a comparison.
    std::string& seen = files[fs::relative(entry.path(), folder).string()];
    if (entry.is_directory()) {
      seen = "(folder)";
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    seen.assign(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

// The pictures' folder is the client's own: a link put at its name, or at
// the caches folder on the way to it, is never followed to remove a
// picture, nor to write one (a link at the folder's own name gives way to
// a folder of the client's); a link at a picture's name goes as a link. A
// person's folder behind any of them keeps its files.
TEST_F(ZQRChatAcceptModelTest, PicturesAreNeitherRemovedNorWrittenThroughALink) {
  const auto picture = uikit::Image::solid(uikit::Color::black(), {10, 10});
  struct Case {
    const char* name;
    fs::path link;  // below the sandbox's root
    // Where the person's file of the picture's name stands in their folder.
    fs::path inTheirs;
    bool replaced;  // by a folder of the client's as a picture is saved
  };
  const fs::path pictures = fs::path("Library") / "Caches" / ZQRChatAcceptModel::kImageFolder;
  // The person's file has to lie where the picture's path leads once the link stands. A link at
  // the pictures' folder leads straight into theirs, so inTheirs is empty; a link at the caches
  // folder leaves the pictures' folder name still to be walked.
  const Case cases[] = {
      {"a link at the pictures' folder", pictures, "", true},
      {"a link at the caches folder", pictures.parent_path(), ZQRChatAcceptModel::kImageFolder, false},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round has its own root, so the link left by one case cannot affect the next.
    const fs::path root = sandboxRoot() / ("round" + std::to_string(++round));
    platform::Sandbox::shared().setRoot(root);
    auto saved = ZQRChatAcceptModel::make();
    saved->saveData(picture);
    ASSERT_TRUE(saved->strURl);
    ASSERT_TRUE(fs::is_regular_file(imageFolder() / *saved->strURl));
    const fs::path theirs = sandboxRoot() / ("theirs" + std::to_string(round));
    fs::create_directories(theirs / c.inTheirs);
    // It carries the same name as the saved picture, so a removal that followed the link would
    // delete exactly this file.
    std::ofstream(theirs / c.inTheirs / *saved->strURl) << "their file";
    const auto before = filesOf(theirs);
    // The real folder must go first, since a link cannot be created at a name that is taken.
    fs::remove_all(root / c.link);
    fs::create_directory_symlink(theirs, root / c.link);

    ZQRChatAcceptModel::removeImageData(*saved->strURl);
    auto next = ZQRChatAcceptModel::make();
    next->saveData(picture);

    // One comparison covers both calls: a removal through the link would lose a file, and a save
    // through it would add one.
    EXPECT_EQ(filesOf(theirs), before);
    // symlink_status looks at the entry itself; status would follow the link and report a folder
    // in both cases.
    EXPECT_EQ(fs::symlink_status(root / c.link).type(), c.replaced ? fs::file_type::directory : fs::file_type::symlink);
    ASSERT_TRUE(next->strURl);
    // Behind a link at the caches folder the save writes no file, though the model still gets its
    // name.
    EXPECT_EQ(fs::is_regular_file(root / pictures / *next->strURl), c.replaced);
  }

  // A link at a picture's name goes, and the file it points at stays.
  platform::Sandbox::shared().setRoot(sandboxRoot() / "round1");
  const fs::path theirs = sandboxRoot() / "theirs1";
  std::ofstream(theirs / "kept.jpg") << "their picture";
  // Taken again because kept.jpg has been added since the first listing.
  const auto before = filesOf(theirs);
  fs::create_symlink(theirs / "kept.jpg", imageFolder() / "20270101000000000-0123abcd");
  ZQRChatAcceptModel::removeImageData("20270101000000000-0123abcd");
  EXPECT_EQ(fs::symlink_status(imageFolder() / "20270101000000000-0123abcd").type(), fs::file_type::not_found);
  EXPECT_EQ(filesOf(theirs), before);
}

}  // namespace
}  // namespace qf::web::chat

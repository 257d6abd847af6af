/*
 * Walks the profile screen through an avatar change: action sheet, picker, shrinking and encoding,
 * upload, refresh of the user, toast. The fixture routes a good upload reply, writes a 200x100
 * picture into the sandbox and logs in. A test calls open() first, because openPicker() works on
 * the screen that open() builds; it then picks a file, settles, and reads the recorded requests
 * and the screen. The server's record and the shared codec outlast a single pass, so looping tests
 * compare against counts taken beforehand.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "accountkit/ui/profile/RQASUserInfoModifyViewController.h"
#include "platform/media/ImageCodec.h"
#include "platform/ui/NavigationController.h"
#include "tests/accountkit/ui/ProfileFixture.h"

namespace qf::accountkit::ui::test {
namespace {

using platform::media::ImageCodec;
using platform::media::ImagePickerController;

// Encodes to a chosen number of bytes; PNG may yield nothing.
class SizedCodec : public ImageCodec {
 public:
  // The filler bytes are no real picture; callers of this codec can rely only on their number. An
  // empty result stands for a PNG encoder that fails.
  std::vector<uint8_t> encodePNG(const uikit::Image& image) override {
    if (pngBytes == 0) return {};
    return std::vector<uint8_t>(pngBytes, 0x42);
  }
  size_t pngBytes = 0;
};

class AvatarTest : public ProfileFixture {
 protected:
  void SetUp() override {
    ProfileFixture::SetUp();
    // The default reply is a success with its addresses under bean.result. The failure test routes
    // the same path again with its own replies.
    server().route("/sdkAccount/uploadAvatar",
                   nlohmann::json{{"status", 1},
                                  {"bean", {{"result", {{"size70", "https://img.example/new70.png"},
                                                        {"size50", "https://img.example/new50.png"}}}}}});
    picture = sandboxRoot() / "picked.png";
    // The 2:1 shape matters: shrunk to 60 pixels wide, the picture must come out 60 * 100 / 200 =
    // 30 high.
    auto bytes = ImageCodec().encodePNG(*uikit::Image::solid(uikit::Color::rgb(200, 10, 10), {200, 100}));
    std::ofstream(picture, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    login();
  }
  void TearDown() override {
    // The shared codec is global state. Without this, the SizedCodec installed by one test would
    // go on encoding for later ones.
    ImageCodec::setShared(nullptr);
    ProfileFixture::TearDown();
  }
  // Each call builds a new root and a new screen, so a test that loops dismisses the host's old
  // ones first. The final layout gives the views their frames before anything is tapped.
  void open() {
    root = RQASBaseViewController::presentViewControllerFrom<RootScreen>(host.get());
    finishAnimations();
    screen = RQASUserInfoModifyViewController::initWithType(1);
    root->navigationController()->push(screen, true);
    finishAnimations();
    window->layoutIfNeeded();
  }
  // Returns null when the screen presents something other than an image picker, or nothing. The
  // EXPECTs inside don't stop the test, so callers assert on the result.
  std::shared_ptr<ImagePickerController> openPicker() {
    EXPECT_TRUE(ScreenDriver::tap("头像")) << ScreenDriver::dump();
    finishAnimations();
    EXPECT_TRUE(ScreenDriver::tap("从相册选取")) << ScreenDriver::dump();
    finishAnimations();
    return std::dynamic_pointer_cast<ImagePickerController>(screen->presentedViewController());
  }
  // Counts over the whole test, not since the last pick.
  size_t uploads() { return server().operationsOn("/sdkAccount/uploadAvatar").size(); }

  std::filesystem::path picture;
  std::shared_ptr<RootScreen> root;
  std::shared_ptr<RQASUserInfoModifyViewController> screen;
};

TEST_F(AvatarTest, TheSheetOffersLibraryAndCameraAndTheCameraOpensNothing) {
  open();
  ASSERT_TRUE(ScreenDriver::tap("头像"));
  finishAnimations();
  auto sheets = ScreenDriver::findByTag(RQASUserInfoModifyViewController::kAvatarSheetTag);
  ASSERT_EQ(sheets.size(), 1u);
  auto sheet = std::dynamic_pointer_cast<RQASActionSheet>(sheets[0]);
  EXPECT_EQ(sheet->actionTitles(), (std::vector<std::string>{"从相册选取", "拍照上传"}));
  ASSERT_TRUE(ScreenDriver::tap("拍照上传"));
  finishAnimations();
  EXPECT_FALSE(screen->presentedViewController());
  // Choosing the camera still closes the sheet, although no controller follows it.
  EXPECT_TRUE(ScreenDriver::findByTag(RQASUserInfoModifyViewController::kAvatarSheetTag).empty());
}

TEST_F(AvatarTest, ALibraryPictureIsShrunkUploadedAndShown) {
  open();
  auto oldImage = screen->headimage()->image();
  auto picker = openPicker();
  ASSERT_TRUE(picker);
  EXPECT_TRUE(picker->allowsEditing);
  ASSERT_TRUE(picker->pickFile(picture));
  settle();
  finishAnimations();
  EXPECT_FALSE(screen->presentedViewController());
  auto ops = server().operationsOn("/sdkAccount/uploadAvatar");
  ASSERT_EQ(ops.size(), 1u);
  auto part = std::find_if(ops[0].parts.begin(), ops[0].parts.end(), [](auto& p) { return p.name == "img"; });
  ASSERT_NE(part, ops[0].parts.end());
  EXPECT_EQ(part->fileName, "image.jpg");
  EXPECT_EQ(part->contentType, "image/jpeg");
  // Decoding what was sent shows that the part holds a complete picture, and takes the size from
  // the bytes rather than from the file name or content type.
  auto sent = ImageCodec().decode(std::vector<uint8_t>(part->content.begin(), part->content.end()));
  ASSERT_TRUE(sent) << "a PNG";
  EXPECT_EQ(sent->pixelWidth(), 60);
  EXPECT_EQ(sent->pixelHeight(), 30);
  EXPECT_EQ(toastOnScreen(), "修改成功");
  ASSERT_TRUE(screen->headimage()->image());
  EXPECT_EQ(screen->headimage()->image()->pixelWidth(), 60);
  // The refresh may be recorded under the wildcard route or under its full path. Adding both
  // counts accepts either, but still demands exactly one request.
  EXPECT_EQ(server().operationsOn("/SdkAccount/getUserByID/*").size() +
                server().operationsOn("/SdkAccount/getUserByID/uid/42/dlevel/total").size(),
            1u);
  ASSERT_TRUE(screen->usermodel());
  EXPECT_EQ(screen->usermodel(), RQASUserManager::defaultUserManager().currentUser());
  EXPECT_EQ(screen->usermodel()->avatar70, "https://img.example/new70.png");
}

// A null upload stands for the good reply, and a null refresh leaves that route alone. The refused
// refresh comes last because its route is not put back afterwards.
TEST_F(AvatarTest, FailuresKeepWhatTheyShould) {
  struct Case {
    const char* name;
    nlohmann::json upload;
    nlohmann::json refresh;
    // Empty means the wording is left open: there must be some toast, only not the success one.
    std::string toast;
    bool newPicture;
  } cases[] = {
      {"upload refused", {{"status", 0}, {"message", "上传失败"}}, nullptr, "上传失败", false},
      {"upload without result", {{"status", 1}, {"bean", nlohmann::json::object()}}, nullptr, "数据结构错误", false},
      {"upload not json", "oops", nullptr, "", false},
      {"refresh refused", nullptr, {{"status", 0}, {"message", "查询失败"}}, "查询失败", true},
  };
  auto goodUpload = nlohmann::json{{"status", 1}, {"bean", {{"result", {{"size70", "https://img.example/new70.png"}}}}}};
  for (const auto& c : cases) {
    server().route("/sdkAccount/uploadAvatar", c.upload.is_null() ? goodUpload : c.upload);
    if (!c.refresh.is_null()) {
      server().route("/SdkAccount/getUserByID/*", [reply = c.refresh](const qf::testing::RecordedRequest&) {
        return qf::testing::Reply::json(reply);
      });
    }
    open();
    auto before = screen->usermodel();
    auto picker = openPicker();
    ASSERT_TRUE(picker) << c.name;
    picker->pickFile(picture);
    settle();
    finishAnimations();
    if (!c.toast.empty()) {
      EXPECT_EQ(toastOnScreen(), c.toast) << c.name;
    } else {
      EXPECT_NE(toastOnScreen(), "") << c.name;
      EXPECT_NE(toastOnScreen(), "修改成功") << c.name;
    }
    auto shown = screen->headimage()->image();
    // The picked file is 200 pixels wide, so a width of 60 identifies the shrunk upload. It
    // appears once the upload succeeds, even if the refresh is then refused, while the user model
    // stays as it was in every case.
    EXPECT_EQ(shown && shown->pixelWidth() == 60, c.newPicture) << c.name;
    EXPECT_EQ(screen->usermodel(), before) << c.name;
    host->dismiss(false, nullptr);
    finishAnimations();
  }
}

// The first size refused is 6 * 1024 * 1024 = 6291456 bytes; one byte less goes through. Zero
// makes encodePNG() return nothing, and the picture is then uploaded as a JPEG.
TEST_F(AvatarTest, TheSizeLimitAndTheJpegFallback) {
  auto codec = std::make_shared<SizedCodec>();
  ImageCodec::setShared(codec);
  struct Case {
    size_t bytes;
    bool uploaded;
  } cases[] = {{6291455, true}, {6291456, false}, {0, true}};
  for (const auto& c : cases) {
    codec->pngBytes = c.bytes;
    open();
    size_t before = uploads();
    auto picker = openPicker();
    ASSERT_TRUE(picker);
    picker->pickFile(picture);
    // Looked at before settle(): the refusal is shown as part of the pick itself, without waiting
    // for the server.
    if (!c.uploaded) {
      EXPECT_EQ(toastOnScreen(), "图片大于5M");
    }
    settle();
    ASSERT_EQ(uploads(), before + (c.uploaded ? 1 : 0)) << c.bytes;
    if (c.uploaded) {
      auto part = server().operationsOn("/sdkAccount/uploadAvatar").back().parts;
      auto img = std::find_if(part.begin(), part.end(), [](auto& p) { return p.name == "img"; });
      ASSERT_NE(img, part.end());
      if (c.bytes) {
        EXPECT_EQ(img->content.size(), c.bytes);
      } else {
        // A JPEG begins with the byte 0xFF. The cast is needed because a plain char may be signed,
        // and would then compare as -1.
        EXPECT_EQ(static_cast<uint8_t>(img->content[0]), 0xFF) << "JPEG when PNG yields nothing";
      }
    }
    host->dismiss(false, nullptr);
    finishAnimations();
  }
}

TEST_F(AvatarTest, OtherMediaCancelAndUnreadablePicturesChangeNothing) {
  open();
  auto picker = openPicker();
  ASSERT_TRUE(picker);
  // The picker accepts the movie, but the screen ignores it and leaves the picker open until it is
  // cancelled.
  ASSERT_TRUE(picker->pickFile(picture, "public.movie"));
  finishAnimations();
  EXPECT_EQ(screen->presentedViewController(), picker) << "the picker stays";
  ASSERT_TRUE(ScreenDriver::tap("取消"));
  finishAnimations();
  EXPECT_FALSE(screen->presentedViewController());

  auto junk = sandboxRoot() / "junk.png";
  std::ofstream(junk) << "not a picture";
  picker = openPicker();
  ASSERT_TRUE(picker);
  // The baseline is taken with the picker already open, so the one extra warning can only come
  // from the unreadable file.
  size_t warnings = 0;
  for (const auto& l : logLines) warnings += l.find("Warning") != std::string::npos;
  ASSERT_TRUE(picker->pickFile(junk));
  settle();
  finishAnimations();
  size_t after = 0;
  for (const auto& l : logLines) after += l.find("Warning") != std::string::npos;
  EXPECT_EQ(after, warnings + 1);
  // Covers the movie, the cancel and the junk file together, since uploads() counts from the start
  // of the test.
  EXPECT_EQ(uploads(), 0u);
  EXPECT_EQ(toastOnScreen(), "");
}

TEST_F(AvatarTest, WithSuccessAndFailureToastsMaskedTheSpinnerStays) {
  // With this setting the upload still completes, but no success toast takes the place of the
  // progress one.
  RQASToastView::setEnabledToastType(2);
  open();
  auto picker = openPicker();
  ASSERT_TRUE(picker);
  picker->pickFile(picture);
  settle();
  finishAnimations();
  EXPECT_EQ(uploads(), 1u);
  EXPECT_EQ(toastOnScreen(), "正在上传");
  // Log lines written during the upload must not contain the login token.
  for (const auto& l : logLines) EXPECT_EQ(l.find(kToken), std::string::npos) << l;
}

}  // namespace
}  // namespace qf::accountkit::ui::test

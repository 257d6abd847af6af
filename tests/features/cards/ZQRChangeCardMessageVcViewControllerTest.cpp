/*
 * Drives the two photo pages of a bank card change through the on-screen driver and checks what
 * shows, what is stored and what is sent. One page class plays both roles: page 1 uploads two
 * photos and pushes a second instance, which uploads two more and submits the change. Both
 * instances share one parameter object, so URLs gathered on either page end up in the same
 * request. The fixture's finish() lets pending work settle; a test that needs the state in flight
 * reads it between a tap and finish().
 */
#include "features/cards/ZQRChangeCardMessageVcViewController.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "features/cards/ZQRPreViewController.h"
#include "features/cards/ZQRimagePickerViewController.h"
#include "features/cards/addPhotoCover.h"
#include "features/cards/deleatePhoto.h"
#include "features/cards/base/ZQRSuccessView.h"
#include "platform/media/ImageCodec.h"
#include "platform/media/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "tests/features/cards/PhotosFixture.h"
#include "ui/LongPressButton.h"

namespace qf::cards {
namespace {

using Page = ZQRChangeCardMessageVcViewController;
using platform::media::ImagePickerController;
using uikit::driver::ScreenDriver;

// Used both to stub the reply and to look up the request that was sent, so the two cannot drift
// apart.
constexpr const char* kChangePath = "/api/user/changeBindCard";

class PhotosPageTest : public test::PhotosFixture {};

// Page 1 starts with the button disabled, and backing out of the source sheet must leave the page
// as it was: still on top, no picker and an empty slot.
TEST_F(PhotosPageTest, PageOneLayoutAndTheSourceSheet) {
  auto page = open();
  EXPECT_FALSE(ScreenDriver::findByText("提交换卡信息").empty());
  EXPECT_EQ(page->nextBtn->frame().y(), 420);
  // contentView is held weakly, so it is locked for the comparison; the button has to sit inside
  // the scrolling content rather than directly on the page's view.
  EXPECT_EQ(page->nextBtn->superview(), page->contentView.lock());
  EXPECT_EQ(page->nextBtn->titleLabel()->text(), "下一步");
  EXPECT_FALSE(page->nextBtn->enabled());
  EXPECT_EQ(slot(page, Page::kFirstTag)->tag, 1001);
  EXPECT_EQ(slot(page, Page::kSecondTag)->tag, 1002);
  tap(slot(page, Page::kFirstTag));
  finish();
  ASSERT_TRUE(page->cover);
  for (const char* row : {"拍照", "从手机相册选择", "取消"})
    EXPECT_FALSE(ScreenDriver::findByText(row).empty()) << row;
  tapText("取消");
  finish();
  // The page keeps its pointer to the sheet after it is dismissed, so a missing superview, not a
  // null cover, is the sign that it has closed.
  EXPECT_FALSE(page->cover->superview());
  EXPECT_EQ(top(), page);
  EXPECT_FALSE(ImagePickerController::showingPicker());
  EXPECT_FALSE(filled(page, Page::kFirstTag));
}

// A tap on a slot has two meanings, chosen by whether the slot holds a photo: empty opens the
// source sheet, filled opens the preview. The button is recomputed after an addition and after a
// deletion.
TEST_F(PhotosPageTest, TheButtonFollowsBothSlotsAndAFilledSlotOpensThePreview) {
  auto page = open();
  albumInto(page, Page::kFirstTag, "card.jpg");
  EXPECT_TRUE(filled(page, Page::kFirstTag));
  // One photo of two is not enough; the button waits for the second slot.
  EXPECT_FALSE(page->nextBtn->enabled());
  albumInto(page, Page::kSecondTag, "id.png");
  EXPECT_TRUE(page->nextBtn->enabled());
  auto photo = page->acceptSecondImageView;
  // The photo's frame is in the slot's own coordinates, so it starts at 0,0 and takes only the
  // slot's width and height.
  EXPECT_EQ(photo->frame(), (uikit::Rect{0, 0, slot(page, 1002)->frame().width(), slot(page, 1002)->frame().height()}));
  EXPECT_EQ(photo->tag, 1002);

  // A filled slot previews, never asks for a source.
  auto cover = page->cover;
  tap(slot(page, Page::kSecondTag));
  finish();
  // The same pointer as before the tap shows that no new sheet replaced the earlier one.
  EXPECT_EQ(page->cover, cover);
  auto preview = topAs<ZQRPreViewController>();
  ASSERT_TRUE(preview);
  EXPECT_FALSE(ScreenDriver::findByText("预览").empty());
  EXPECT_EQ(preview->preImage, photo->image());
  // Slot, photo and preview carry the same number, here 1002, which ties the preview to the slot
  // it was opened from.
  EXPECT_EQ(preview->tag, 1002);
  ASSERT_TRUE(ScreenDriver::back().ok);
  finish();

  deleteFrom(page, Page::kSecondTag);
  EXPECT_EQ(top(), page);
  EXPECT_FALSE(filled(page, Page::kSecondTag));
  // The first slot is still filled here, so losing either photo is enough to disable the button
  // again.
  EXPECT_FALSE(page->nextBtn->enabled());
}

// The picker must go away on both outcomes, and only a decodable picture may change the slot. The
// tag on the picker, 1001 here, names the slot that asked for it.
TEST_F(PhotosPageTest, TheAlbumUsesSavedPhotosAndGoesOnPickOrCancel) {
  auto page = open();
  tap(slot(page, Page::kFirstTag));
  finish();
  tapText("从手机相册选择");
  finish();
  // The cast fails for a plain system picker; the page's own subclass is needed because it carries
  // the tag.
  auto picker = std::dynamic_pointer_cast<ZQRimagePickerViewController>(ImagePickerController::showingPicker());
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->sourceType(), ImagePickerController::SourceType::SavedPhotosAlbum);
  EXPECT_EQ(picker->tag, 1001);
  ASSERT_TRUE(picker->cancel());
  finish();
  EXPECT_FALSE(page->presentedViewController());
  EXPECT_FALSE(filled(page, Page::kFirstTag));

  // A file that does not decode leaves the slot as it was and shows nothing.
  albumInto(page, Page::kFirstTag, "bad.jpg");
  EXPECT_FALSE(filled(page, Page::kFirstTag));
  // An unreadable file is ignored silently, and the good file that follows shows that the slot can
  // still be used.
  EXPECT_TRUE(alerts().empty());
  albumInto(page, Page::kFirstTag, "card.jpg");
  EXPECT_TRUE(filled(page, Page::kFirstTag));
  EXPECT_FALSE(page->presentedViewController());
}

// Follows one press of the button from the upload to page 2. Both photos must be uploaded before
// the push, since page 2 relies on the URLs already being in the shared parameters.
TEST_F(PhotosPageTest, NextUploadsBothPhotos600WideAndOpensPageTwo) {
  auto page = open();
  fillBoth(page);
  tap(page->nextBtn);
  // Read before finish(), while the uploads are still pending; afterwards the flag must have
  // dropped again.
  EXPECT_TRUE(page->nextBtn->isRequesting());
  finish();
  EXPECT_FALSE(page->nextBtn->isRequesting());
  auto images = uploadedImages();
  ASSERT_EQ(images.size(), 2u);
  for (const auto& image : images) {
    ASSERT_TRUE(image);
    // The width is checked on the bytes the file server received, so it covers the scaling done on
    // the way out and not just the image on screen.
    EXPECT_EQ(image->pixelWidth(), 600);
  }
  ASSERT_TRUE(param->imgUrl_a && param->imgUrl_b);
  // Two different URLs rule out one photo being stored under both fields.
  EXPECT_NE(param->imgUrl_a, param->imgUrl_b);
  auto second = topAs<Page>();
  ASSERT_TRUE(second);
  EXPECT_NE(second, page);
  // The same object, not an equal copy: page 2 adds its own URLs to the ones page 1 has stored.
  EXPECT_EQ(second->param, param);
  EXPECT_TRUE(second->isPushNextVc);
  EXPECT_EQ(second->nextBtn->titleLabel()->text(), "提交");
  // Page 2 starts empty; the photos chosen on page 1 must not show in its slots.
  EXPECT_FALSE(filled(second, Page::kFirstTag) || filled(second, Page::kSecondTag));
  // Page 2 shows the ID card's sides: caption left and icon right, then the reverse.
  const double w = uikit::Screen::width();
  auto front = ScreenDriver::findByText(Page::kFrontCaption);
  auto back = ScreenDriver::findByText(Page::kBackCaption);
  ASSERT_EQ(front.size(), 1u);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(front[0]->frame().x(), 40);
  // The icon is placed from the right: on a 375-point screen its x is 375 - 32 - 40 - 82 = 221,
  // and the reverse caption's below is 375 - 32 - 40 - 129 = 174.
  EXPECT_EQ(second->idCardAndBankImage.lock()->frame().x(), w - 32 - 40 - 82);
  EXPECT_EQ(second->frontBankImage.lock()->frame().x(), 40);
  EXPECT_EQ(back[0]->frame().x(), w - 32 - 40 - 129);
  // Layout can run many times in a page's life. The count taken here must survive another pass, or
  // captions and icons would pile up in the slot.
  const size_t subviews = slot(second, Page::kFirstTag)->subviews().size();
  second->view()->setNeedsLayout();
  second->view()->layoutIfNeeded();
  second->viewDidLayoutSubviews();
  EXPECT_EQ(slot(second, Page::kFirstTag)->subviews().size(), subviews);
  EXPECT_EQ(ScreenDriver::findByText(Page::kFrontCaption).size(), 1u);
}

// Submits four times from one page 2. The accepted reply has to come last because it ends the flow
// and leaves the page; the three refusals before it must leave the page ready for another try.
TEST_F(PhotosPageTest, SubmitSendsTheWholeChainAndAnswersEachReply) {
  // Placed below the photo pages in the stack so that the success overlay has a page with this
  // class name to go back to.
  auto home = std::make_shared<session::test::TabRootPage>("ZQRWebViewController");
  navs[0]->push(home, false);
  auto page = open();
  fillBoth(page);
  tap(page->nextBtn);
  finish();
  auto second = topAs<Page>();
  ASSERT_TRUE(second);
  fillBoth(second);
  struct Case {
    const char* name;
    qf::testing::Reply reply;
    std::vector<std::string> alerts;
    bool overlay;
  };
  // A refusal shows the server's message, a reply with no result at all shows a general network
  // text, and a failed request shows its own error. Only a true result brings up the overlay.
  const std::vector<Case> cases{
      {"refused", ok({{"result", false}, {"message", "照片不清晰"}}), {"照片不清晰"}, false},
      {"no result", ok(nlohmann::json::object()), {"网络失败"}, false},
      {"failed", failure("服务繁忙"), {"服务繁忙"}, false},
      {"accepted", ok({{"result", true}}), {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui->alerts.clear();
    answer(kChangePath, c.reply);
    // Requests accumulate over the cases, so the number before the tap is subtracted later to see
    // what this submit alone caused.
    const size_t userLoads = requestsTo("/api/user/userInfo/").size();
    tap(second->nextBtn);
    finish();
    EXPECT_FALSE(second->nextBtn->isRequesting());
    EXPECT_EQ(alerts(), c.alerts);
    auto sent = requestsTo(kChangePath).back().paramMap();
    EXPECT_EQ(sent["oldBankCardId"], "11");
    EXPECT_EQ(sent["newBankCardId"], "12");
    // The first two URLs come from page 1 and the next two from page 2, so a mix-up of the four
    // fields would show here.
    EXPECT_EQ(sent["photoUrl"], *param->imgUrl_a);
    EXPECT_EQ(sent["bankPhotoUrl"], *param->imgUrl_b);
    EXPECT_EQ(sent["identityPhotoFrontUrl"], *param->imgUrl_c);
    EXPECT_EQ(sent["identityPhotoReverseUrl"], *param->imgUrl_d);
    EXPECT_EQ(sent["registerRegion"], "广东 广州");
    EXPECT_EQ(sent["reason"], "原卡已挂失");
    EXPECT_EQ(sent["oldBankCardNo"], "6222020200112233");
    auto overlays = ScreenDriver::findByClassName("ZQRSuccessView");
    EXPECT_EQ(overlays.size(), c.overlay ? 1u : 0u);
    // The user's data is loaded again exactly once after an accepted change and not at all after a
    // refusal.
    EXPECT_EQ(requestsTo("/api/user/userInfo/").size() - userLoads, c.overlay ? 1u : 0u);
    if (c.overlay) {
      auto overlay = std::dynamic_pointer_cast<ZQRSuccessView>(overlays[0]);
      ASSERT_TRUE(overlay);
      EXPECT_EQ(overlay->kind(), 5);
      EXPECT_FALSE(ScreenDriver::findByText("提交成功").empty());
      tapText("完成");
      finish();
      EXPECT_EQ(top(), home);
    }
  }
  // Page 2's photos were uploaded once, and page 1's were not sent again.
  EXPECT_EQ(fileServer->requests().size(), 4u);
}

// With no web page in the stack, the overlay's button falls back to the navigation root, leaving
// one controller.
TEST_F(PhotosPageTest, WithoutAWebPageTheOverlayLeadsToTheRoot) {
  answer(kChangePath, ok({{"result", true}}));
  auto page = open();
  fillBoth(page);
  tap(page->nextBtn);
  finish();
  auto second = topAs<Page>();
  ASSERT_TRUE(second);
  fillBoth(second);
  tap(second->nextBtn);
  finish();
  tapText("完成");
  finish();
  EXPECT_EQ(navs[0]->viewControllers().size(), 1u);
}

// Tracks the file server's running total: 2 after the first upload, still 2 when the photos are
// unchanged, 4 after a replacement and 6 after a newly opened page.
TEST_F(PhotosPageTest, UploadsAreSkippedOnlyWhileThePagesPhotosAreTheUploadedOnes) {
  auto page = open();
  fillBoth(page);
  tap(page->nextBtn);
  finish();
  ASSERT_EQ(fileServer->requests().size(), 2u);
  // A copy, because the stored URL is cleared and then overwritten further down.
  const auto firstA = param->imgUrl_a;

  // Page 2 → back → "下一步": no upload, a new page 2.
  auto second = topAs<Page>();
  ASSERT_TRUE(ScreenDriver::back().ok);
  finish();
  tap(page->nextBtn);
  finish();
  EXPECT_EQ(fileServer->requests().size(), 2u);
  auto again = topAs<Page>();
  ASSERT_TRUE(again);
  // The first page 2 is still held by the test, so its address cannot be reused and the comparison
  // really tells two objects apart.
  EXPECT_NE(again, second);
  ASSERT_TRUE(ScreenDriver::back().ok);
  finish();

  // Deleting and replacing a photo uploads both photos again.
  deleteFrom(page, Page::kFirstTag);
  // Deleting the photo drops its URL at once, not at the next upload, so an old URL cannot be sent
  // for a new picture.
  EXPECT_FALSE(param->imgUrl_a);
  albumInto(page, Page::kFirstTag, "id.png");
  tap(page->nextBtn);
  finish();
  // Only one slot changed, yet the total rises by two: the pair is uploaded as a whole.
  EXPECT_EQ(fileServer->requests().size(), 4u);
  EXPECT_NE(param->imgUrl_a, firstA);
  ASSERT_TRUE(ScreenDriver::back().ok);
  finish();

  // A page opened anew uploads its own photos; the earlier URLs are gone.
  ASSERT_TRUE(ScreenDriver::back().ok);
  finish();
  // Taken before open(), which empties both URLs in the parameters.
  const auto earlierA = param->imgUrl_a, earlierB = param->imgUrl_b;
  auto fresh = open();
  EXPECT_FALSE(param->imgUrl_a || param->imgUrl_b);
  fillBoth(fresh);
  tap(fresh->nextBtn);
  finish();
  EXPECT_EQ(fileServer->requests().size(), 6u);
  EXPECT_NE(param->imgUrl_a, earlierA);
  EXPECT_NE(param->imgUrl_b, earlierB);
}

// An upload counts only as a pair. If one photo fails, the other's URL is not kept either, and the
// page stays usable so the same photos can be sent again.
TEST_F(PhotosPageTest, FailedUploadsAreReportedAndKeepThePage) {
  struct Case {
    const char* name;
    int failing;
    std::vector<std::string> alerts;
  };
  // Each failed photo raises two alerts, so one failure gives 2 texts and two failures give 4.
  const std::vector<Case> cases{
      {"one fails", 1, {"上传图片失败", "图片上传失败"}},
      {"both fail", 2, {"上传图片失败", "图片上传失败", "上传图片失败", "图片上传失败"}},
  };
  auto page = open();
  fillBoth(page);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui->alerts.clear();
    failUploads(c.failing);
    tap(page->nextBtn);
    finish();
    EXPECT_EQ(alerts(), c.alerts);
    EXPECT_EQ(top(), page);
    EXPECT_FALSE(param->imgUrl_a || param->imgUrl_b);
    EXPECT_TRUE(filled(page, Page::kFirstTag) && filled(page, Page::kSecondTag));
    EXPECT_TRUE(page->nextBtn->enabled());
    EXPECT_FALSE(page->nextBtn->isRequesting());
  }
}

// The sheet's title row and its cancel row both close it without deleting; only the delete row
// removes the photo and returns to the photo page.
TEST_F(PhotosPageTest, OnlyDeleteInTheConfirmationSheetDeletes) {
  auto page = open();
  fillBoth(page);
  // Set by hand without an upload, to show later that deleting the first photo leaves the second
  // one's URL alone.
  param->imgUrl_b = "https://files.test/kept.jpg";
  tap(page->acceptFirstImageView);
  finish();
  auto preview = topAs<ZQRPreViewController>();
  ASSERT_TRUE(preview);
  for (const char* row : {"删除当前图片？", "取消"}) {
    SCOPED_TRACE(row);
    tapDeleteIcon(preview);
    finish();
    tapText(row);
    finish();
    // The sheet is gone but the preview remains, so the next round can open it again.
    EXPECT_FALSE(preview->sheet->superview());
    EXPECT_EQ(top(), preview);
    EXPECT_TRUE(filled(page, Page::kFirstTag));
  }
  param->imgUrl_a = "https://files.test/gone.jpg";
  tapDeleteIcon(preview);
  finish();
  tapText("删除");
  finish();
  EXPECT_EQ(top(), page);
  EXPECT_FALSE(filled(page, Page::kFirstTag));
  EXPECT_FALSE(param->imgUrl_a);
  EXPECT_EQ(param->imgUrl_b, "https://files.test/kept.jpg");
  EXPECT_FALSE(page->nextBtn->enabled());
}

}  // namespace
}  // namespace qf::cards

namespace qf::cards {
namespace {

// Both cases drop the test's own reference to the page as well as popping it, so that work
// finishing later meets a page that may no longer exist.
TEST_F(PhotosPageTest, LateRepliesAndSheetAnswersAfterThePageHasGoneDoNothing) {
  // An upload still on its way when the page is left.
  {
    auto page = open();
    fillBoth(page);
    tap(page->nextBtn);
    // No finish() since the tap: the upload has not been settled when the page is popped.
    navs[0]->popToRoot(false);
    page.reset();
    finish();
    EXPECT_EQ(navs[0]->viewControllers().size(), 1u);
    EXPECT_TRUE(alerts().empty());
  }
  // The source sheet answered after its page went.
  {
    auto page = open();
    tap(slot(page, Page::kFirstTag));
    finish();
    // Held separately so that the sheet can still be examined once the page is released.
    auto cover = page->cover;
    navs[0]->popToRoot(false);
    page.reset();
    finish();
    tapText("从手机相册选择");
    finish();
    EXPECT_FALSE(platform::media::ImagePickerController::showingPicker());
    // Passes if the sheet's view no longer exists or if it has been taken off the screen.
    EXPECT_FALSE(cover->vision() && cover->vision()->superview());
  }
}

}  // namespace
}  // namespace qf::cards

/*
 * Prepares and drives the photos page for the tests built on it. SetUp() writes the picture files
 * and the parameters, open() pushes a page made from them, and the other helpers take that page
 * and act on one of its two slots. A picture goes in by way of the action sheet and the album
 * picker, and comes out by way of the preview and its confirmation. The steps run finish() after a
 * tap, so the next one finds the new page or sheet in place.
 */
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "features/cards/ZQRChangeCardMessageVcViewController.h"
#include "features/cards/ZQRPreViewController.h"
#include "platform/media/ImageCodec.h"
#include "platform/media/ImagePickerController.h"
#include "platform/ui/NavigationItem.h"
#include "tests/features/cards/ChangeFlowFixture.h"

namespace qf::cards::test {

// The photos page over a change request filled up to the reason, with test
// pictures on disk: a JPEG, a PNG and a file that is no picture.
class PhotosFixture : public ChangeFlowFixture {
 protected:
  void SetUp() override {
    ChangeFlowFixture::SetUp();
    // The process id keeps test processes that run at the same time out of each other's directory.
    dir = std::filesystem::temp_directory_path() / ("photos-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto& codec = platform::media::ImageCodec::shared();
    write(dir / "card.jpg", codec.encodeJPEG(*uikit::Image::solid(uikit::Color::rgb(200, 10, 10), {1200, 900}), 0.8));
    write(dir / "id.png", codec.encodePNG(*uikit::Image::solid(uikit::Color::rgb(10, 10, 200), {800, 1000})));
    // The name says JPEG but the three bytes are just the text "not", so a failure comes from the
    // content and not from the extension.
    write(dir / "bad.jpg", {'n', 'o', 't'});
    param = std::make_shared<ChangeCardParamModel>();
    param->oldCardId = 11;
    param->changeCardId = 12;
    param->originCardNo = "6222020200112233";
    param->registerRegion = "广东 广州";
    param->reason = "原卡已挂失";
  }
  // Undoes SetUp() in reverse: the files go first, then the base fixture.
  void TearDown() override {
    std::filesystem::remove_all(dir);
    ChangeFlowFixture::TearDown();
  }
  // The stream is a temporary, so the file is flushed and closed when the statement ends and can
  // be read at once.
  static void write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
  }
  std::shared_ptr<ZQRChangeCardMessageVcViewController> open() {
    auto page = ZQRChangeCardMessageVcViewController::make(param, false);
    navs[0]->push(page, false);
    finish();
    return page;
  }
  // A tag other than kFirstTag means the second slot. The page holds these views weakly, so the
  // result is null once the view is gone.
  static std::shared_ptr<uikit::View> slot(const std::shared_ptr<ZQRChangeCardMessageVcViewController>& page, int64_t tag) {
    return (tag == ZQRChangeCardMessageVcViewController::kFirstTag ? page->IDCardAndBankView : page->frontBankView).lock();
  }
  // A slot counts as filled when the page has an image view for it.
  static bool filled(const std::shared_ptr<ZQRChangeCardMessageVcViewController>& page, int64_t tag) {
    return static_cast<bool>(tag == ZQRChangeCardMessageVcViewController::kFirstTag ? page->acceptFirstImageView : page->acceptSecondImageView);
  }
  // Taps the slot and picks the file in the album.
  void albumInto(const std::shared_ptr<ZQRChangeCardMessageVcViewController>& page, int64_t tag, const std::string& file) {
    tap(slot(page, tag));
    finish();
    tapText("从手机相册选择");
    finish();
    auto picker = platform::media::ImagePickerController::showingPicker();
    // A failed ASSERT leaves this helper but not the calling test, which goes on with the slot as
    // it was.
    ASSERT_TRUE(picker);
    ASSERT_TRUE(picker->pickFile(dir / file));
    finish();
  }
  // Puts a JPEG in one slot and a PNG in the other, so both formats pass through the page.
  void fillBoth(const std::shared_ptr<ZQRChangeCardMessageVcViewController>& page) {
    albumInto(page, ZQRChangeCardMessageVcViewController::kFirstTag, "card.jpg");
    albumInto(page, ZQRChangeCardMessageVcViewController::kSecondTag, "id.png");
  }
  // The preview's bar icon "deleate", tapped as a person would.
  void tapDeleteIcon(const std::shared_ptr<ZQRPreViewController>& preview) {
    auto item = preview->navigationItem().rightBarButtonItem();
    ASSERT_TRUE(item);
    tap(item->customView());
  }
  // Opens the preview of the slot and confirms "删除".
  void deleteFrom(const std::shared_ptr<ZQRChangeCardMessageVcViewController>& page, int64_t tag) {
    // The slot must be filled already, as the image view tapped here is the pointer that filled()
    // tests.
    tap(tag == ZQRChangeCardMessageVcViewController::kFirstTag ? page->acceptFirstImageView : page->acceptSecondImageView);
    finish();
    auto preview = topAs<ZQRPreViewController>();
    ASSERT_TRUE(preview);
    tapDeleteIcon(preview);
    finish();
    // The icon alone deletes nothing; it brings up the question that this tap answers.
    tapText("删除");
    finish();
  }
  std::filesystem::path dir;
  // Made anew in SetUp(), so what one test writes here does not reach the next.
  std::shared_ptr<ChangeCardParamModel> param;
};

}  // namespace qf::cards::test

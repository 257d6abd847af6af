#pragma once

#include <memory>
#include <string>

#include "features/cards/ZQRPreViewController.h"
#include "features/cards/base/ChangeCardParamModel.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutResources.h"
#include "shell/pages/ZQRBaseViewController.h"

namespace qf::uikit {
class ImageView;
class Label;
class GestureRecognizer;
}  // namespace qf::uikit
namespace qf::ui {
class LongPressButton;
}

namespace qf::cards {

class addPhotoCover;
class ZQRImageUpload;

// Receives a photo picked in the album for the slot of the tag.
class sendImageDelegate {
 public:
  virtual ~sendImageDelegate() = default;
  virtual void sendImage(const std::shared_ptr<uikit::Image>& image, int64_t tag) = 0;
};

// Receives a photo taken by the camera page for the slot of the tag.
class ZQRPhotoViewControllerDelegate {
 public:
  virtual ~ZQRPhotoViewControllerDelegate() = default;
  virtual void photoCapViewController(uikit::ViewController& camera, const std::shared_ptr<uikit::Image>& image,
                                      int64_t tag) = 0;
};

// Two document photos of a card change per page: page 1 uploads the ID card
// held with the bank card and the card's front, then opens page 2, which
// uploads the ID card's two sides and submits the whole change.
class ZQRChangeCardMessageVcViewController : public shell::ZQRBaseViewController,
                                             public sendImageDelegate,
                                             public deleatePhotoDelegate,
                                             public ZQRPhotoViewControllerDelegate {
 public:
  static constexpr const char* kClassName = "ZQRChangeCardMessageVcViewController";
  static constexpr int64_t kFirstTag = 1001;
  static constexpr int64_t kSecondTag = 1002;
  static constexpr double kButtonTop = 420;
  static constexpr const char* kUploadFailedText = "图片上传失败";
  static constexpr const char* kFrontCaption = "点击添加本人身份证正面照片";
  static constexpr const char* kBackCaption = "点击添加本人身份证背面照片";
  static constexpr const char* kWebPageClass = "ZQRWebViewController";
  static constexpr const char* kWkWebPageClass = "ZQRWKWebViewController";

  // A page loaded from its layout for the shared request; a page made anew
  // forgets the URLs of its own two slots, so only photos it shows are sent.
  static std::shared_ptr<ZQRChangeCardMessageVcViewController> make(std::shared_ptr<ChangeCardParamModel> param,
                                                                    bool isPushNextVc);
  ZQRChangeCardMessageVcViewController();
  ~ZQRChangeCardMessageVcViewController() override;
  std::string className() const override { return kClassName; }
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  void addPhotoCover(int64_t tag);
  void chageImageWithTag(int64_t tag, const std::shared_ptr<uikit::Image>& image);
  void didClickPhoto(uikit::GestureRecognizer& recognizer);
  void pushNextVc();

  void sendImage(const std::shared_ptr<uikit::Image>& image, int64_t tag) override;
  void deleatePhoto(const std::shared_ptr<uikit::Image>& image, int64_t tag) override;
  void photoCapViewController(uikit::ViewController& camera, const std::shared_ptr<uikit::Image>& image,
                              int64_t tag) override;

  static uikit::LayoutLoad buildLayout(const std::shared_ptr<uikit::Responder>& owner);

  std::shared_ptr<ChangeCardParamModel> param;
  bool isPushNextVc = false;
  bool isFirstLayOutSubView = false;
  std::shared_ptr<ZQRImageUpload> upload;
  std::shared_ptr<ui::LongPressButton> nextBtn;
  std::shared_ptr<cards::addPhotoCover> cover;
  std::shared_ptr<uikit::ImageView> acceptFirstImageView;
  std::shared_ptr<uikit::ImageView> acceptSecondImageView;
  std::shared_ptr<uikit::Image> imageReceiveFirst;
  std::shared_ptr<uikit::Image> imageReceiveSecond;
  std::weak_ptr<uikit::View> contentView;
  std::weak_ptr<uikit::View> IDCardAndBankView;
  std::weak_ptr<uikit::View> frontBankView;
  std::weak_ptr<uikit::Label> idCardAndBankLabel;
  std::weak_ptr<uikit::ImageView> idCardAndBankImage;
  std::weak_ptr<uikit::Label> frontBankLabel;
  std::weak_ptr<uikit::ImageView> frontBankImage;

 private:
  std::shared_ptr<ZQRChangeCardMessageVcViewController> self() {
    return std::static_pointer_cast<ZQRChangeCardMessageVcViewController>(shared_from_this());
  }
  std::optional<std::string>* urlField(int64_t tag);
  void clearOwnUrls();
  void replaceCaptions();
  void nextAction();
  void submit();
  void leaveAfterSuccess();
  void presentCamera(int64_t tag);
  void presentAlbum(int64_t tag);
  // The layout keeps its views alive; the page's fields hold them weakly.
  std::shared_ptr<uikit::View> root_;
};

}  // namespace qf::cards

#pragma once

#include <functional>
#include <memory>
#include <string>

#include "features/home/client/ZQRBannerItemModel.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace qf::shell {

class ZQRStartUpADViewDelegate {
 public:
  virtual ~ZQRStartUpADViewDelegate() = default;
  // YES when the count-down ran out, NO when the user tapped skip.
  virtual void adViewSkipped(bool timeout) = 0;
  virtual void adViewClicked() = 0;
};

// The cached start-up ad with its count-down and skip area.
class ZQRStartUpADView : public uikit::View {
 public:
  using View::View;
  ~ZQRStartUpADView() override;
  std::string className() const override { return "ZQRStartUpADView"; }
  static std::shared_ptr<ZQRStartUpADView> make(const uikit::Rect& frame);
  void awakeFromNib();

  // `pictureLoaded` hears whether the ad's picture could be shown (kNone),
  // and if not, why.
  void configWithModel(const std::shared_ptr<home::ZQRBannerItemModel>& model, unsigned long countDown,
                       std::function<void(uikit::ImageLoader::Failure)> pictureLoaded = {});
  void startCountDown();
  void tapEvent();
  void skipEvent();

  std::weak_ptr<ZQRStartUpADViewDelegate> delegate;
  const std::shared_ptr<home::ZQRBannerItemModel>& model() const { return model_; }
  const std::shared_ptr<uikit::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<uikit::View>& skipView() const { return skipView_; }
  const std::shared_ptr<uikit::Label>& skipCount() const { return skipCount_; }

 private:
  void tick();
  void stopTimer();

  std::shared_ptr<uikit::ImageView> imageView_;
  std::shared_ptr<uikit::View> skipView_;
  std::shared_ptr<uikit::Label> skipCount_;
  std::shared_ptr<home::ZQRBannerItemModel> model_;
  std::shared_ptr<platform::Timer> timer_;
  unsigned long remaining_ = 0;
};

}  // namespace qf::shell

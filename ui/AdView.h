#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/ZQRNetworkModel.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace qf::ui {

// An endless image carousel for banner areas: a paging scroll view that
// always holds three pages (previous, current, next) and fills them again
// after every page change, so any number of images scrolls round in both
// directions. It advances by itself, pauses while the user drags, and
// reports taps on the current image.
//
// Images are bundle names or URL texts; an entry that is not a text shows
// the placeholder.
class AdView : public uikit::View, public uikit::ScrollView::Delegate {
 public:
  using CallBack = std::function<void(size_t index, const nlohmann::json& entry)>;
  using CallBackForModel = std::function<void(const std::shared_ptr<model::ZQRNetworkModel>& model)>;
  using Models = std::vector<std::shared_ptr<model::ZQRNetworkModel>>;

  // Page-control places.
  static constexpr unsigned kPageControlNone = 0;
  static constexpr unsigned kPageControlLeft = 1;
  static constexpr unsigned kPageControlCenter = 2;
  static constexpr unsigned kPageControlRight = 3;

  static std::shared_ptr<AdView> initWithFrame(uikit::Rect frame);
  // Nothing for an empty list.
  static std::shared_ptr<AdView> adScrollViewWithFrame(uikit::Rect frame, const std::vector<nlohmann::json>& imageLinkURL,
                                                       unsigned pageControlShowStyle);
  // URL texts, escaped; the named bundle image shows while they load.
  static std::shared_ptr<AdView> adScrollViewWithFrame(uikit::Rect frame, const std::vector<nlohmann::json>& imageLinkURL,
                                                       const std::string& placeHoderImageName,
                                                       unsigned pageControlShowStyle);
  // Bundle image names; a red carousel without images for an empty list.
  static std::shared_ptr<AdView> adScrollViewWithFrameLocal(uikit::Rect frame,
                                                            const std::vector<std::string>& localImageLinkURL,
                                                            unsigned pageControlShowStyle);
  // Each model's value of the property as its image URL; a red carousel
  // without images for an empty list.
  static std::shared_ptr<AdView> adScrollViewWithFrame(uikit::Rect frame, const Models& modelArr,
                                                       const std::string& imagePropertyName,
                                                       unsigned pageControlShowStyle);

  explicit AdView(uikit::Rect frame);
  ~AdView() override;
  std::string className() const override { return "AdView"; }

  const std::shared_ptr<uikit::ScrollView>& adScrollView() const { return scrollView_; }
  const std::shared_ptr<uikit::ImageView>& leftImageView() const { return left_; }
  const std::shared_ptr<uikit::ImageView>& centerImageView() const { return center_; }
  const std::shared_ptr<uikit::ImageView>& rightImageView() const { return right_; }
  const std::vector<nlohmann::json>& imageLinkURL() const { return images_; }
  const Models& models() const { return models_; }
  size_t leftImageIndex() const { return leftIndex_; }
  size_t centerImageIndex() const { return centerIndex_; }
  size_t rightImageIndex() const { return rightIndex_; }
  double adMoveTime = 3;
  bool isNeedCycleRoll() const { return cycleRoll_; }
  const std::shared_ptr<platform::Timer>& moveTimer() const { return timer_; }
  const std::shared_ptr<uikit::PageControl>& pageControl() const { return pageControl_; }
  unsigned pageControlShowStyle() const { return pageControlStyle_; }
  const std::vector<std::string>& adTitleArray() const { return titles_; }
  const std::shared_ptr<uikit::Label>& centerAdLabel() const { return titleLabel_; }
  std::shared_ptr<uikit::Image> placeHoldImage;
  CallBack callBack;
  CallBackForModel callBackForModel;

  void setImageLinkURL(std::vector<nlohmann::json> images);
  void setPageControlShowStyle(unsigned style);
  void setAdTitleArray(std::vector<std::string> titles, unsigned style);
  void setAdTitlePropertyName(const std::string& propertyName, unsigned style);
  void setIsNeedCycleRoll(bool roll);
  void setUpTime();
  void animalMoveImage();
  void tap();

  void scrollViewWillBeginDragging(uikit::ScrollView&) override;
  void scrollViewDidEndDragging(uikit::ScrollView&, bool willDecelerate) override;
  void scrollViewDidEndDecelerating(uikit::ScrollView&) override;
  void scrollViewDidEndScrollingAnimation(uikit::ScrollView&) override;
  void willMoveToSuperview(uikit::View* newSuperview) override;

 private:
  // Set by the bundle-image factory for the carousel it is about to make.
  static inline bool nextUsesBundleImages_ = false;
  void setUp();
  void stopTimer();
  void fillPages();
  void fill(uikit::ImageView& view, size_t index);
  void pageChanged();
  void showCaption();

  std::shared_ptr<uikit::ScrollView> scrollView_;
  std::shared_ptr<uikit::ImageView> left_, center_, right_;
  std::vector<nlohmann::json> images_;
  Models models_;
  size_t leftIndex_ = 0, centerIndex_ = 0, rightIndex_ = 0;
  bool cycleRoll_ = true;
  std::shared_ptr<platform::Timer> timer_;
  std::shared_ptr<uikit::PageControl> pageControl_;
  unsigned pageControlStyle_ = kPageControlNone;
  std::vector<std::string> titles_;
  std::shared_ptr<uikit::View> titleStrip_;
  std::shared_ptr<uikit::Label> titleLabel_;
  bool isLocalImage_ = false;
  bool isTimeUp_ = false;
};

}  // namespace qf::ui

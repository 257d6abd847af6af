#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace qf::web::chat {

class ZQREmojiBtn;

// The chat's emoji keyboard: pages of code keys with a delete key closing
// every page, a page indicator and a send key. Each tap reports one text:
// a code, "close" or "send". It lays itself out once, from the screen at
// the time it is made, 195 high above the page's bottom bars.
class ZQREmojiView : public uikit::View, public uikit::ScrollView::Delegate {
 public:
  static constexpr double kHeight = 195;
  static constexpr double kKeyAreaHeight = 135;
  static constexpr int64_t kDeleteTag = 1000;
  static constexpr const char* kDeleteCode = "close";
  static constexpr const char* kSendCode = "send";

  using Handler = std::function<void(const std::string&)>;

  // The frame given is ignored; the keyboard places itself.
  static std::shared_ptr<ZQREmojiView> initWithFrame(uikit::Rect frame = {});

  std::string className() const override { return "ZQREmojiView"; }

  void btnClickGetEmojiCode(Handler handler) { emoji_ = std::move(handler); }
  void btnClick(ZQREmojiBtn& key);
  void scrollViewDidEndDecelerating(uikit::ScrollView& scrollView) override;

  int pageNumber() const { return pageNumber_; }
  const std::shared_ptr<uikit::PageControl>& pageControl() const { return pageControl_; }
  const std::shared_ptr<uikit::ScrollView>& keyArea() const { return keyArea_; }
  // The keys of the key area in slot order, then the send key.
  const std::vector<std::shared_ptr<ZQREmojiBtn>>& keys() const { return keys_; }
  const std::shared_ptr<ZQREmojiBtn>& sendKey() const { return sendKey_; }

 private:
  void build();
  void pageControlCreate();
  std::shared_ptr<ZQREmojiBtn> makeKey(uikit::Rect frame);

  Handler emoji_;
  int pageNumber_ = 0;
  std::shared_ptr<uikit::ScrollView> keyArea_;
  std::shared_ptr<uikit::PageControl> pageControl_;
  std::vector<std::shared_ptr<ZQREmojiBtn>> keys_;
  std::shared_ptr<ZQREmojiBtn> sendKey_;
};

}  // namespace qf::web::chat

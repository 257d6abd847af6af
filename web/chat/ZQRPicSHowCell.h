#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/TableViewCell.h"
#include "web/chat/ZQRChatAcceptModel.h"

namespace qf::web::chat {

// A picture the user sent, taller than wide, with its send state; a failed
// one is uploaded again from the cell.
class ZQRPicSHowCell : public uikit::TableViewCell,
                       public uikit::AlertView::Delegate,
                       public uikit::GestureRecognizer::Delegate {
 public:
  static constexpr const char* kLayoutName = "ZQRPicSHowCell";
  static constexpr double kRowHeight = 160;
  static constexpr const char* kFailedImage = "发送失败";
  static constexpr const char* kAvatarPlaceholder = "你头像";
  static constexpr const char* kResendTitle = "重发该消息？";

  static std::shared_ptr<ZQRPicSHowCell> load();

  explicit ZQRPicSHowCell(std::string reuseIdentifier = kLayoutName);
  std::string className() const override { return "ZQRPicSHowCell"; }

  void awakeFromNib();
  const std::shared_ptr<ZQRChatAcceptModel>& modle() const { return modle_; }
  void setModle(std::shared_ptr<ZQRChatAcceptModel> model);

  void tapState();
  void alertViewClickedButtonAtIndex(uikit::AlertView& alertView, int index) override;
  void sendPicAgain();
  void updateModel(bool success);

  // Lays out a new cell of a picture layout, the picture in `pictureFrame`
  // under the outlet name given.
  static uikit::LayoutLoad fillLayout(const std::shared_ptr<ZQRPicSHowCell>& cell, double rowHeight,
                                      uikit::Rect pictureFrame, const char* outlet);
  // Loads the named layout (registered by `build` on first use) and sets
  // the cell up; a layout yielding no picture cell still gives one.
  static std::shared_ptr<ZQRPicSHowCell> loadNamed(const char* name, const uikit::LayoutResources::Builder& build,
                                                   const std::function<std::shared_ptr<ZQRPicSHowCell>()>& fallback);

  // The view showing the picture (each layout names its own outlet).
  std::shared_ptr<uikit::ImageView> pictureView() const { return picture_; }

  std::shared_ptr<uikit::ImageView> imageHead;
  std::shared_ptr<uikit::ImageView> imageShu;
  std::shared_ptr<uikit::ImageView> imageState;
  std::shared_ptr<uikit::ActivityIndicatorView> activityState;

 protected:
  void setPictureView(std::shared_ptr<uikit::ImageView> view) { picture_ = std::move(view); }

 private:
  void showFailed();
  std::shared_ptr<ZQRChatAcceptModel> modle_;
  std::shared_ptr<uikit::ImageView> picture_;
};

}  // namespace qf::web::chat

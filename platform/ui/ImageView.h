#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace qf::uikit {

class ImageView : public View {
 public:
  explicit ImageView(Rect frame = {}, std::shared_ptr<Image> image = nullptr);
  std::string className() const override { return "ImageView"; }

  const std::shared_ptr<Image>& image() const { return image_; }
  // A picture set here (or none) is what the view shows from now on: it
  // stops waiting for the address it asked for, so a late download leaves it
  // alone.
  void setImage(std::shared_ptr<Image> image);
  std::shared_ptr<Image> highlightedImage;
  bool highlighted = false;

  // Through the image loader: the placeholder shows until the loader
  // delivers. The completion gets the image (absent on failure).
  void setImageUrl(const std::string& url, std::shared_ptr<Image> placeholder = nullptr,
                   std::function<void(std::shared_ptr<Image>)> completion = nullptr);
  // The address the view waits for, set by every load into it and cleared
  // by setImage.
  const std::string& imageUrl() const { return url_; }
  // The view no longer wants its URL: a late delivery leaves it alone.
  void clearImageUrl() { url_.clear(); }

  std::optional<Size> intrinsicContentSize() const override;
  std::string describeContent() const override;

 private:
  friend class ImageLoader;
  void markWaitingFor(const std::string& url) { url_ = url; }
  // The loader's own showing (placeholder, delivery): the wait goes on.
  void show(std::shared_ptr<Image> image);

  std::shared_ptr<Image> image_;
  std::string url_;
};

}  // namespace qf::uikit

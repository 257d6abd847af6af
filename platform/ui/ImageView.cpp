/*
 * A view that shows one picture and remembers the address it waits for. A picture set directly
 * ends the wait, while one shown by the loader goes through show() and leaves the address in
 * place. That address therefore stays after delivery, and still appears in the view's description.
 */
#include "platform/ui/ImageView.h"

#include "platform/ui/DumpText.h"
#include "platform/ui/ImageLoader.h"

namespace qf::uikit {

ImageView::ImageView(Rect frame, std::shared_ptr<Image> image) : View(frame), image_(std::move(image)) {
  userInteractionEnabled = false;
}

void ImageView::setImage(std::shared_ptr<Image> image) {
  assertMainThread("ImageView::setImage");
  url_.clear();
  show(std::move(image));
}

void ImageView::show(std::shared_ptr<Image> image) {
  image_ = std::move(image);
  // The picture's size is the view's intrinsic size, so a new picture can move the layout as well
  // as need a redraw.
  setNeedsLayout();
  setNeedsDisplay();
}

void ImageView::setImageUrl(const std::string& url, std::shared_ptr<Image> placeholder,
                            std::function<void(std::shared_ptr<Image>)> completion) {
  assertMainThread("ImageView::setImageUrl");
  // The address is not stored here: loadImage() marks the view, so loads started directly on the
  // loader behave the same.
  ImageLoader::shared().loadImage(std::static_pointer_cast<ImageView>(sharedView()), url, std::move(placeholder),
                                  std::move(completion));
}

std::optional<Size> ImageView::intrinsicContentSize() const {
  // Without a picture there is no natural size at all, which differs from a size of zero.
  if (!image_) return std::nullopt;
  return image_->size();
}

std::string ImageView::describeContent() const {
  std::string s;
  if (image_ && !image_->name().empty()) {
    s = "image=" + dumpQuote(image_->name());
  } else if (image_ && image_->hasPixels()) {
    // A picture from an address has no name: its pixels say that it arrived.
    s = "image=" + std::to_string(image_->pixelWidth()) + "x" + std::to_string(image_->pixelHeight()) + "px";
  }
  if (!url_.empty()) {
    s += s.empty() ? "" : " ";
    s += "url=" + dumpQuote(url_);
  }
  return s;
}

}  // namespace qf::uikit

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qf::uikit {

class Image;
class ImageView;

// The image loader with memory and disk cache that pages use for images
// from URLs. The default has no network: it shows the placeholder and says
// once that no loader is installed; the app installs one with setShared()
// (tests install their own). Completions come on the main loop.
class ImageLoader {
 public:
  virtual ~ImageLoader() = default;

  static ImageLoader& shared();
  static void setShared(std::shared_ptr<ImageLoader> loader);

  // Shows the placeholder at once, then the image when it arrives (only if
  // the view still wants that URL and still exists). The view is marked as
  // waiting for `url` here, whoever calls, so the last address asked for a
  // view wins and a caller cannot forget to say which one it wants.
  void loadImage(const std::shared_ptr<ImageView>& view, const std::string& url, std::shared_ptr<Image> placeholder,
                 std::function<void(std::shared_ptr<Image>)> completion);
  virtual uint64_t diskCacheSize() const = 0;
  virtual void clearDisk(std::function<void()> done) = 0;
  virtual void removeExpiredDisk(std::function<void()> done) = 0;
  virtual void clearMemory() = 0;

 protected:
  // What a loader shows on a view, through these two only: a view given a
  // picture by anyone else has stopped waiting (ImageView::setImage).
  // The placeholder while the view waits; the wait goes on.
  static void showPlaceholder(ImageView& view, std::shared_ptr<Image> placeholder);
  // A picture that arrived for `url`, shown only while the view still waits
  // for that address; whether it was shown. No picture shows nothing.
  static bool deliverTo(ImageView& view, const std::string& url, std::shared_ptr<Image> image);

  // The loader's own work, once the view waits for `url`.
  virtual void startLoad(const std::shared_ptr<ImageView>& view, const std::string& url,
                         std::shared_ptr<Image> placeholder,
                         std::function<void(std::shared_ptr<Image>)> completion) = 0;
};

}  // namespace qf::uikit

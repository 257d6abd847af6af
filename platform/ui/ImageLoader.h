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

  // Why a load ended without an image. An unreachable picture (no network,
  // a server error) may come another time; a refused one came and is no
  // picture the client takes (not PNG or JPEG, damaged, or past the
  // decoder's bounds), so asking again would fetch and refuse it again.
  enum class Failure { kNone, kUnreachable, kRefused };
  using FailureCompletion = std::function<void(std::shared_ptr<Image>, Failure)>;

  static ImageLoader& shared();
  static void setShared(std::shared_ptr<ImageLoader> loader);

  // Shows the placeholder at once, then the image when it arrives (only if
  // the view still wants that URL and still exists). The view is marked as
  // waiting for `url` here, whoever calls, so the last address asked for a
  // view wins and a caller cannot forget to say which one it wants.
  void loadImage(const std::shared_ptr<ImageView>& view, const std::string& url, std::shared_ptr<Image> placeholder,
                 std::function<void(std::shared_ptr<Image>)> completion);
  // The same, for a caller that must tell a refused picture from one it
  // could not get: the completion hears kNone with an image, else why not.
  void loadImageTellingFailure(const std::shared_ptr<ImageView>& view, const std::string& url,
                               std::shared_ptr<Image> placeholder, FailureCompletion completion);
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
                         std::shared_ptr<Image> placeholder, FailureCompletion completion) = 0;
};

}  // namespace qf::uikit

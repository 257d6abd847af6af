#include "platform/ui/ImageLoader.h"

#include "platform/ui/RecordingImageLoader.h"

namespace qf::uikit {

static std::shared_ptr<ImageLoader>& slot() {
  static std::shared_ptr<ImageLoader> loader = std::make_shared<RecordingImageLoader>();
  return loader;
}

ImageLoader& ImageLoader::shared() { return *slot(); }

void ImageLoader::setShared(std::shared_ptr<ImageLoader> loader) {
  slot() = loader ? std::move(loader) : std::make_shared<RecordingImageLoader>();
}

}  // namespace qf::uikit

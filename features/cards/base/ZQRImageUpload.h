#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Image.h"

namespace qf::cards {

// Uploads the two document photos of one page and reports their URLs
// together. Each call keeps its own slots, so a late result of an earlier
// call is never paired with a later call's. Hold it in a shared_ptr: results
// that arrive after it is gone are dropped.
class ZQRImageUpload : public std::enable_shared_from_this<ZQRImageUpload> {
 public:
  // (first URL, second URL), or (none, none) once for each failed photo.
  using BackBlock = std::function<void(std::optional<std::string> first, std::optional<std::string> second)>;

  // Starts both uploads at once; the pair is reported once, after the later
  // of the two has succeeded.
  void uploadFirstImg(std::shared_ptr<uikit::Image> firstImg, std::shared_ptr<uikit::Image> secondImg,
                      BackBlock backBlock);

  // The slots of the latest call: a URL that arrived while its partner is
  // still on its way; emptied once the pair is reported.
  std::optional<std::string> firstUrl() const;
  std::optional<std::string> secondUrl() const;

 private:
  struct Slots {
    std::optional<std::string> firstUrl;
    std::optional<std::string> secondUrl;
  };

  static void commonHandleFirst(Slots& slots, bool first, const std::optional<std::string>& url,
                                const BackBlock& backBlock);

  std::shared_ptr<Slots> current_;
};

}  // namespace qf::cards

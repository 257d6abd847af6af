/*
 * Uploads two photos in parallel and joins their URLs through slots that both completions share.
 * Each completion stores its URL in its own slot, and the one that finds both filled reports the
 * pair. A missing or empty URL reports a failure at once, and the other photo's URL then stays
 * unpaired.
 */
#include "features/cards/base/ZQRImageUpload.h"

#include <utility>

#include "features/cards/base/ZQRBankCardNet.h"

namespace qf::cards {

void ZQRImageUpload::uploadFirstImg(std::shared_ptr<uikit::Image> firstImg, std::shared_ptr<uikit::Image> secondImg,
                                    BackBlock backBlock) {
  auto slots = std::make_shared<Slots>();
  current_ = slots;
  auto shared = std::make_shared<BackBlock>(std::move(backBlock));
  // Used just to test whether the owner still lives; the closures keep the slots alive themselves.
  std::weak_ptr<ZQRImageUpload> weak = weak_from_this();
  auto collect = [weak, slots, shared](bool first) {
    return [weak, slots, shared, first](std::optional<std::string> url) {
      if (weak.expired()) return;
      commonHandleFirst(*slots, first, url, *shared);
    };
  };
  ZQRBankCardNet::upLoadBankCardImage(std::move(firstImg), collect(true));
  ZQRBankCardNet::upLoadBankCardImage(std::move(secondImg), collect(false));
}

void ZQRImageUpload::commonHandleFirst(Slots& slots, bool first, const std::optional<std::string>& url,
                                       const BackBlock& backBlock) {
  if (!url || url->empty()) {
    if (backBlock) backBlock(std::nullopt, std::nullopt);
    return;
  }
  (first ? slots.firstUrl : slots.secondUrl) = *url;
  if (!slots.firstUrl || !slots.secondUrl) return;
  // The slots are reset before the callback runs, since moving from an optional leaves it engaged.
  auto pair = std::make_pair(std::move(slots.firstUrl), std::move(slots.secondUrl));
  slots.firstUrl.reset();
  slots.secondUrl.reset();
  if (backBlock) backBlock(std::move(pair.first), std::move(pair.second));
}

std::optional<std::string> ZQRImageUpload::firstUrl() const {
  return current_ ? current_->firstUrl : std::nullopt;
}

std::optional<std::string> ZQRImageUpload::secondUrl() const {
  return current_ ? current_->secondUrl : std::nullopt;
}

}  // namespace qf::cards

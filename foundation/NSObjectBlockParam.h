#pragma once

#include <any>
#include <functional>
#include <memory>

namespace qf::foundation {

// One closure stored with an object, for as long as the object lives. The
// closure gets one argument (whoever calls it decides what).
using ZQRInfoBlock = std::function<void(const std::any&)>;

void setZqr_info_block(const std::shared_ptr<const void>& object, ZQRInfoBlock block);
// The object's closure, or an empty one.
ZQRInfoBlock zqr_info_block(const std::shared_ptr<const void>& object);

}  // namespace qf::foundation

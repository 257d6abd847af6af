#pragma once

#include <cstddef>
#include <memory>

namespace qf::uikit {
class Responder;
}
namespace qf::ui {
class ZRQBaseTableViewCell;
}

namespace qf::wealth {

// The shared layout of the six wealth cells, in this order: top card,
// picture card, fixed-term card, current-deposit card, "more" row, title row.
inline constexpr const char* kWealthProductCellLayout = "ZQRWealthProductTableViewCell";
// The fixed-term list cell's own layout.
inline constexpr const char* kFiedListCellLayout = "ZQRFiedListTableViewCell";

// Registers both layouts (once; later calls do nothing).
void registerWealthCellLayouts();
// Loads the shared layout afresh and takes the cell at `index`; none for an
// index outside it.
std::shared_ptr<ui::ZRQBaseTableViewCell> loadWealthProductCell(size_t index,
                                                                const std::shared_ptr<uikit::Responder>& owner);

}  // namespace qf::wealth

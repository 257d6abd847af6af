/*
 * A row's place in a sectioned list, ordered by section first, then row.
 */
#pragma once

#include <compare>

namespace qf::uikit {

struct IndexPath {
  int section = 0;
  int row = 0;
  int item() const { return row; }
  // The arguments run opposite to the fields: forItem(3, 1) is section 1, row 3.
  static IndexPath forItem(int item, int section) { return {section, item}; }
  friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

}  // namespace qf::uikit

#pragma once

#include <memory>
#include <string>

#include "platform/ui/LayoutResources.h"
#include "platform/ui/View.h"

namespace qf::accountkit::ui {

// Builds a kit layout in code: a root view of the screen's bounds whose
// named views become outlets, each also known by its name as accessibility
// identifier.
class RQASLayoutBuilder {
 public:
  RQASLayoutBuilder();

  const std::shared_ptr<uikit::View>& root() const { return root_; }
  double width() const;

  // Adds the view to `parent` (the root when none) as the outlet `name`.
  template <class V>
  std::shared_ptr<V> add(const std::string& name, std::shared_ptr<V> view,
                         const std::shared_ptr<uikit::View>& parent = nullptr) {
    place(name, view, parent);
    return view;
  }
  void connect(const std::string& name, uikit::LayoutObject object) { load_.connect(name, std::move(object)); }
  // The root first among the top-level objects.
  uikit::LayoutLoad finish();

 private:
  void place(const std::string& name, const std::shared_ptr<uikit::View>& view,
             const std::shared_ptr<uikit::View>& parent);

  std::shared_ptr<uikit::View> root_;
  uikit::LayoutLoad load_;
};

}  // namespace qf::accountkit::ui

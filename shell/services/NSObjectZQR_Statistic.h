#pragma once

#include <memory>
#include <optional>
#include <string>

namespace qf::shell {

// The statistics name kept with any object (pages, views, the shell's own
// objects): the stored name, else the object's class name.
void setZqr_widget_name(const std::shared_ptr<const void>& object, std::string name);
std::optional<std::string> storedZqr_widget_name(const std::shared_ptr<const void>& object);

template <class T>
std::string zqr_widget_name(const std::shared_ptr<T>& object) {
  if (!object) return {};
  if (auto stored = storedZqr_widget_name(object)) return *stored;
  return object->className();
}

}  // namespace qf::shell

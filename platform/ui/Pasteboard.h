/*
 * Keeps one optional string behind a process-wide accessor. An empty string still counts as
 * present; clear() is what removes it.
 */
#pragma once

#include <optional>
#include <string>

namespace qf::uikit {

// The general pasteboard, in process memory.
class Pasteboard {
 public:
  static Pasteboard& general() {
    static Pasteboard p;
    return p;
  }
  const std::optional<std::string>& string() const { return text_; }
  void setString(std::string s) { text_ = std::move(s); }
  bool hasStrings() const { return text_.has_value(); }
  void clear() { text_.reset(); }

 private:
  std::optional<std::string> text_;
};

}  // namespace qf::uikit

#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qf::uikit {

// The modern kind's website data. Whether the system has it is a
// capability: while it is on, the class name "WKWebsiteDataStore" is
// registered in the class registry, so code that tests for the class finds
// it. The stand-in's only website data is the shared cookie jar.
class WKWebsiteDataStore {
 public:
  static constexpr const char* kClassName = "WKWebsiteDataStore";

  static void setAvailable(bool available);
  static bool isAvailable();
  static std::shared_ptr<WKWebsiteDataStore> defaultDataStore();
  static std::set<std::string> allWebsiteDataTypes();

  struct Removal {
    std::set<std::string> types;
    double modifiedSinceEpochSeconds = 0;
  };
  // Empties the shared cookie jar on a later main-loop turn (when cookies
  // are among the types), then calls the completion.
  void removeDataOfTypes(const std::set<std::string>& types, double modifiedSinceEpochSeconds,
                         std::function<void()> completion);
  std::vector<Removal> removals() const;

 private:
  std::vector<Removal> removals_;
};

}  // namespace qf::uikit

#pragma once

#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qf::uikit {
class Responder;
}

namespace qf::shell {

// A group of routes and the pages they make. Connectors register themselves
// with the route table when the program loads.
class ZQConnectorProtocol {
 public:
  virtual ~ZQConnectorProtocol() = default;
  // Route pattern (components joined by "/") and its accelerator, in the
  // order they are entered into the table.
  virtual std::vector<std::pair<std::string, long long>> supportURLs() const = 0;
  // A new page for the route of this accelerator, or nothing. Anything that
  // is not a view controller counts as nothing.
  virtual std::shared_ptr<uikit::Responder> createViewControllerWithAccelerator(long long accelerator) = 0;
};

// One row of a connector's table: the pattern, its accelerator and the name
// under which the page class is registered in the class registry.
struct ZQConnectorRoute {
  const char* pattern;
  long long accelerator;
  const char* pageClass;
};

// A new page of the row's registered class; nothing for an unknown
// accelerator or a class nobody registered.
std::shared_ptr<uikit::Responder> connectorPage(const ZQConnectorRoute* table, size_t count, long long accelerator);

// A connector whose routes are the fixed table `Self::kRoutes`, with one
// shared instance.
template <class Self>
class ZQRTableConnector : public ZQConnectorProtocol {
 public:
  static std::shared_ptr<Self> shared() {
    static const auto connector = std::make_shared<Self>();
    return connector;
  }
  std::vector<std::pair<std::string, long long>> supportURLs() const override {
    std::vector<std::pair<std::string, long long>> out;
    for (const auto& row : Self::kRoutes) out.emplace_back(row.pattern, row.accelerator);
    return out;
  }
  std::shared_ptr<uikit::Responder> createViewControllerWithAccelerator(long long accelerator) override {
    return connectorPage(Self::kRoutes, std::size(Self::kRoutes), accelerator);
  }
};

}  // namespace qf::shell

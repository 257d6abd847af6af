#pragma once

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

template <size_t N>
std::vector<std::pair<std::string, long long>> connectorPatterns(const ZQConnectorRoute (&table)[N]) {
  std::vector<std::pair<std::string, long long>> out;
  for (const auto& row : table) out.emplace_back(row.pattern, row.accelerator);
  return out;
}

// A new page of the row's registered class; nothing for an unknown
// accelerator or a class nobody registered.
std::shared_ptr<uikit::Responder> connectorPage(const ZQConnectorRoute* table, size_t count, long long accelerator);
template <size_t N>
std::shared_ptr<uikit::Responder> connectorPage(const ZQConnectorRoute (&table)[N], long long accelerator) {
  return connectorPage(table, N, accelerator);
}

}  // namespace qf::shell

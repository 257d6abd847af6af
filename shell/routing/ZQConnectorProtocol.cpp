/*
 * Makes the page for an accelerator from the first table row that carries it; later rows with the
 * same number are not tried.
 */
#include "shell/routing/ZQConnectorProtocol.h"

#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/ViewController.h"

namespace qf::shell {

std::shared_ptr<uikit::Responder> connectorPage(const ZQConnectorRoute* table, size_t count, long long accelerator) {
  for (size_t i = 0; i < count; ++i) {
    if (table[i].accelerator != accelerator) continue;
    return platform::ClassRegistry::shared().create<uikit::ViewController>(table[i].pageClass);
  }
  return nullptr;
}

}  // namespace qf::shell

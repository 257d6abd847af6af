#pragma once

#include <memory>

namespace qf::uikit {
class ViewController;
}

namespace qf::shell {

// The pages to show for a route that finds no page (type 0), a URL that is
// not supported (1), or parameters that do not fit (2).
std::shared_ptr<uikit::ViewController> notFoundController();
std::shared_ptr<uikit::ViewController> notSupportController();
std::shared_ptr<uikit::ViewController> errorParamsController();

}  // namespace qf::shell

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "network/ZQRNetworkManager.h"

namespace qf::wealth {

// The page bookkeeping of a list that refreshes from page 1 and loads more
// below. A refresh supersedes every request sent before it: their replies
// are not applied, so pages of two loads never mix. A load-more does not
// start while a refresh runs. The page counter moves only with an applied
// reply, so a failure keeps the list and its next page as they were.
class ListPaging {
 public:
  struct Ticket {
    uint64_t generation = 0;
    bool refresh = false;
    int64_t pageNo = 1;
  };

  // The request to send; none for a load-more during a refresh.
  std::optional<Ticket> begin(bool refresh);
  // Whether the reply of that request is to be applied (true only for a
  // successful, current one; the next page then follows it).
  bool accept(const Ticket& ticket, bool success);

  // The page the next load-more asks for.
  int64_t currentPage() const { return currentPage_; }
  bool refreshing() const { return refreshing_; }

 private:
  int64_t currentPage_ = 1;
  uint64_t generation_ = 0;
  bool refreshing_ = false;
};

// The completion of one page request of `page` (whose paging is `paging`):
// `done` runs first, whatever came; `apply` then runs on the page, while it
// is alive, only for a current, successful reply.
template <class Page>
network::ZQRCompletion pageCompletion(
    const std::shared_ptr<Page>& page, ListPaging Page::*paging, ListPaging::Ticket ticket, std::function<void()> done,
    std::function<void(Page&, const ListPaging::Ticket&, const std::shared_ptr<model::ZQRNetworkModel>&)> apply) {
  std::weak_ptr<Page> weak = page;
  return [weak, paging, ticket, done, apply](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
    auto alive = weak.lock();
    if (!alive) return;
    if (done) done();
    if (((*alive).*paging).accept(ticket, success)) apply(*alive, ticket, object);
  };
}

}  // namespace qf::wealth
